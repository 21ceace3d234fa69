/*
 * Picks fixed text for a stop reason through a single switch, where an empty result means there is
 * nothing to tell the user.
 */
#include "connection/stop_reason_sentence.h"

namespace tiltaim {

std::string stop_reason_sentence(ClientStopReason reason) {
  switch (reason) {
    case ClientStopReason::None:
    case ClientStopReason::Stopped:
      return {};
    case ClientStopReason::ConnectFailed:
      return "The computer did not answer.";
    case ClientStopReason::ConnectionLost:
      return "The connection to the computer was lost.";
    // Either way the handshake never finished, so the user gets the same words for both.
    case ClientStopReason::HandshakeTimedOut:
    case ClientStopReason::ClosedInHandshake:
      return "The computer closed the connection before it was set up.";
    case ClientStopReason::ServerFull:
      return "The computer already serves as many phones as it can.";
    case ClientStopReason::PairingBusy:
      return "Another phone is asking the computer to pair.";
    case ClientStopReason::ServerClosed:
      return "The computer closed the connection: tiltaim stopped or quit there.";
    case ClientStopReason::VersionMismatch:
      return "The computer runs another version of tiltaim: install the same version on both.";
    case ClientStopReason::PairingRefused:
      return "The computer's user refused this phone.";
    case ClientStopReason::PairingTimedOut:
      return "Nobody answered on the computer in time: connect again and accept there.";
    case ClientStopReason::PairingClosed:
      return "The computer is not pairing: press \"Pair a phone\" on the computer, then try "
             "again.";
    // Forgetting helps because TrustedDevices::check reports a changed key only while an entry
    // with the desktop's name remains; once it is gone, the desktop counts as unknown and can be
    // paired anew.
    case ClientStopReason::KeyChanged:
      return "The computer showed another key than when you paired: someone may be posing as "
             "it. If it was reinstalled, forget it on this phone and pair again.";
    case ClientStopReason::HandshakeFailed:
      return "The secure connection to the computer could not be set up.";
  }
  // Reached only by a value that no case names. With no default label, compilers that warn about
  // unhandled enumerators can point out a newly added reason.
  return {};
}

}  // namespace tiltaim
