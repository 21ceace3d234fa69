#pragma once
// Why a client of the networking layer last stopped, and whether that reason passes: whether
// the same attempt, made again a little later, may well succeed without anybody doing
// anything. A phone may retry a passing stop by itself (with a growing pause); a stop that does
// not pass needs a person (the desktop's user, an update, a new pairing) or was asked for.

#include <string_view>

namespace tiltaim {

enum class ClientStopReason {
  None,  // the client has not stopped since the layer was made
  // --- passing ---
  ConnectFailed,      // the server never answered the connection attempt
  ConnectionLost,     // the connection stopped answering (timed out)
  HandshakeTimedOut,  // the server closed it for not finishing the handshake in time (Refuse 6)
  ClosedInHandshake,  // the server closed it before accepting it, without a reason: its cap on
                      // unproved connections per address (one unacknowledged disconnect; when
                      // that is lost, the phone sees ConnectionLost), or the deadline of a
                      // desktop from before Refuse 6
  ServerFull,         // every phone slot of the desktop is taken (Refuse 2)
  PairingBusy,        // another phone's pairing request is waiting (Refuse 4)
  // --- not passing ---
  Stopped,          // stop_client() on this side
  ServerClosed,     // the server ended the accepted connection (it stopped, or quit)
  VersionMismatch,  // the two sides speak other protocol versions (Refuse 1)
  PairingRefused,   // the desktop's user refused this phone (Refuse 3)
  PairingTimedOut,  // nobody answered the pairing request on the desktop (Refuse 5)
  PairingClosed,    // an unknown phone while the desktop's user had not opened pairing, or
                    // pairing closed while it waited (Refuse 7): a person opens it again
  KeyChanged,       // a known desktop showed another key: someone may pose as it
  HandshakeFailed,  // the desktop's handshake or pairing nonce did not verify
};

constexpr bool is_passing(ClientStopReason reason) {
  switch (reason) {
    case ClientStopReason::ConnectFailed:
    case ClientStopReason::ConnectionLost:
    case ClientStopReason::HandshakeTimedOut:
    case ClientStopReason::ClosedInHandshake:
    case ClientStopReason::ServerFull:
    case ClientStopReason::PairingBusy:
      return true;
    default:
      return false;
  }
}

// A short English name for log lines and tests, such as "handshake timed out".
std::string_view client_stop_reason_text(ClientStopReason reason);

}  // namespace tiltaim
