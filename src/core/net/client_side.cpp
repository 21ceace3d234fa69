/*
 * Runs the client's half of joining a desktop, from the transport's connection to the server's
 * welcome, and decides why an attempt ends. A join goes through start, connected (which sends the
 * hello), then receive, which hands the server's messages to reply, pairing_code, welcome or
 * refused. The stage is read from shared state: whether the session is established, whether the
 * server's identity is known, and whether this client is accepted. Failures leave through
 * hooks_.stop, while stopped and resume reset that state for the next attempt.
 */
#include "core/net/client_side.h"

#include <utility>
#include <variant>

#include "core/net/fingerprint.h"
#include "core/net/network_config.h"

namespace tiltaim {
namespace {

// "192.168.1.20" of "192.168.1.20:7777".
std::string host_of(const std::string& target) {
  // Desktop keys are remembered by host, so the port is cut off here; a target without a colon is
  // used whole.
  const auto colon = target.rfind(':');
  return colon == std::string::npos ? target : target.substr(0, colon);
}

}  // namespace

std::string_view client_stop_reason_text(ClientStopReason reason) {
  switch (reason) {
    case ClientStopReason::None:
      return "none";
    case ClientStopReason::ConnectFailed:
      return "could not connect";
    case ClientStopReason::ConnectionLost:
      return "connection lost";
    case ClientStopReason::HandshakeTimedOut:
      return "handshake timed out";
    case ClientStopReason::ClosedInHandshake:
      return "closed during the handshake";
    case ClientStopReason::ServerFull:
      return "server full";
    case ClientStopReason::PairingBusy:
      return "another pairing request waits";
    case ClientStopReason::Stopped:
      return "stopped";
    case ClientStopReason::ServerClosed:
      return "closed by the server";
    case ClientStopReason::VersionMismatch:
      return "version mismatch";
    case ClientStopReason::PairingRefused:
      return "pairing refused";
    case ClientStopReason::PairingTimedOut:
      return "pairing timed out";
    case ClientStopReason::PairingClosed:
      return "pairing not open";
    case ClientStopReason::KeyChanged:
      return "desktop key changed";
    case ClientStopReason::HandshakeFailed:
      return "handshake failed";
  }
  // Reached only by a value that is none of the enumerators above.
  return "unknown";
}

ClientSide::ClientSide(const NetworkConfig& config, PeerMessaging& messaging, Hooks hooks)
    : config_(config), messaging_(messaging), hooks_(std::move(hooks)) {}

// Clearing the resume key makes this a fresh join, so reply does not hold the desktop to an
// earlier fingerprint. pairing_next_target_ is left alone on purpose of the flow: a mark set by
// stopped must survive until connected reads it.
void ClientSide::start(std::string target) {
  target_ = std::move(target);
  server_peer_ = 0;
  accepted_ = false;
  resume_key_.clear();
}

void ClientSide::stopped(ClientStopReason reason) {
  // An IK attempt that ended before the server proved its identity may have used an outdated key,
  // so the next connection to the same target uses XX instead. A deliberate stop says nothing
  // about the key and leaves no mark. This must run before the resets below, because it reads both
  // the session and the identity.
  if (session_ && session_->pattern() == HandshakePattern::IK && !server_identity_ &&
      reason != ClientStopReason::Stopped)
    pairing_next_target_ = target_;
  accepted_ = false;
  server_peer_ = 0;
  session_.reset();
  server_identity_.reset();
  code_.clear();
  resume_key_.clear();
  last_stop_ = reason;
}

// Resets the attempt as stopped does, but keeps the target and the fingerprint of the desktop
// being returned to, which reply then demands. The fingerprint is taken by value, so it outlives
// the reset of server_identity_ even when it was copied from there.
void ClientSide::resume(std::string fingerprint) {
  accepted_ = false;
  server_peer_ = 0;
  session_.reset();
  server_identity_.reset();
  code_.clear();
  resume_key_ = std::move(fingerprint);
  last_stop_ = ClientStopReason::ConnectionLost;
}

void ClientSide::say_goodbye() {
  // Before the welcome there is no joined connection to end, and without an established session
  // nothing could be sealed, so the call then does nothing.
  if (!accepted_ || !session_ || !session_->established()) return;
  Writer& message = messaging_.message();
  message.clear();
  encode_goodbye(message);
  send(message.bytes(), Delivery::Reliable);
}

// Everything sent through here is sealed with the session; the hello and the finish use
// send_plain, because they are what sets the session up.
void ClientSide::send(std::span<const std::uint8_t> bytes, Delivery delivery,
                      std::uint8_t channel) {
  messaging_.send_sealed(server_peer_, session_.get(), bytes, delivery, channel);
}

// --- transport events ------------------------------------------------------------------------

void ClientSide::connected(PeerId peer) {
  server_peer_ = peer;
  std::optional<PublicKey> desktop_key;
  if (pairing_next_target_ != target_) desktop_key = config_.trust->key_at(host_of(target_));
  pairing_next_target_.clear();
  // A key remembered for the address is used only while the trust store still answers Trusted for
  // its fingerprint; otherwise the session falls back to XX.
  if (desktop_key && config_.trust->check("", fingerprint_of(*config_.crypto, *desktop_key)) !=
                         TrustVerdict::Trusted)
    desktop_key.reset();
  if (desktop_key)
    session_ = std::make_unique<PeerSession>(*config_.crypto, config_.identity, config_.device_name,
                                             *desktop_key);
  else
    session_ = std::make_unique<PeerSession>(*config_.crypto, HandshakeRole::Initiator,
                                             config_.identity, config_.device_name);
  // The handshake bytes are encoded into the message below, so they need a writer of their own.
  // Both writers belong to the messaging object and are cleared before use.
  Writer& handshake = messaging_.handshake();
  handshake.clear();
  if (const VoidResult written = session_->write_hello(handshake); !written) {
    hooks_.stop(ClientStopReason::HandshakeFailed, "client stopped: " + written.error().message,
                LogLevel::Error);
    return;
  }
  Writer& message = messaging_.message();
  message.clear();
  // The pattern named in the hello must match the session created above: IK with a known key, XX
  // without.
  encode_hello(message, {config_.protocol_version, handshake.bytes(),
                         desktop_key ? HelloHandshake::IK : HelloHandshake::XX});
  messaging_.send_plain(peer, message.bytes());
  messaging_.transport().flush();
}

void ClientSide::disconnected(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::ConnectFailed:
      hooks_.stop(ClientStopReason::ConnectFailed,
                  "client stopped: could not connect to " + target_ +
                      ": no answer; check that the desktop runs tiltaim and that both devices "
                      "are on the same network",
                  LogLevel::Error);
      break;
    case DisconnectCause::Lost:
      hooks_.stop(
          ClientStopReason::ConnectionLost,
          "client stopped: the connection to " + target_ + " was lost (no answer, timed out)",
          LogLevel::Error);
      break;
    case DisconnectCause::Closed:
      // The same close means two things: after the welcome the server ended a joined connection,
      // before it the join never completed.
      hooks_.stop(accepted_ ? ClientStopReason::ServerClosed : ClientStopReason::ClosedInHandshake,
                  "client stopped: the server at " + target_ + " closed the connection",
                  LogLevel::Info);
      break;
  }
}

// Returns true only for a sealed message to an accepted client that is neither a goodbye nor a
// refusal; the caller handles those. Everything else is dealt with or dropped here. The order of
// the checks matters, since each later one relies on the stage the earlier ones have settled.
bool ClientSide::receive(const Message& message, Arrival arrival) {
  NetworkStats& stats = messaging_.stats();
  const bool established = session_ && session_->established();
  // The server's handshake deadline refuses before the server read this client's finish, so
  // plain even when this side's session exists already. Taken unsealed: it only makes the
  // phone try again, as a forged transport disconnect could as well.
  if (const auto* refusal = std::get_if<RefuseMessage>(&message);
      refusal && refusal->reason == RefuseReason::HandshakeTimedOut && !accepted_ &&
      arrival == Arrival::Plain) {
    refused(*refusal);
    return false;
  }
  // Before the session exists only the handshake and a refusal come unsealed; after it,
  // everything comes sealed.
  if ((arrival == Arrival::Sealed) != established) {
    if (established)
      messaging_.drop(stats.forged,
                      "dropped a message from the server: it was not sealed with this "
                      "connection's key");
    else
      messaging_.drop(stats.malformed,
                      "dropped a message that the server sent before its handshake");
    return false;
  }
  // server_identity_ is set by the first reply that verifies, so another reply arriving before the
  // session is established falls through to the drop.
  if (!accepted_ && !established) {
    // The pairing code and the welcome only mean something once the server has proved its key:
    // unsealed, they would name a server this client has not met.
    if (const auto* handshake = std::get_if<HandshakeReplyMessage>(&message);
        handshake && !server_identity_)
      reply(*handshake);
    else if (const auto* refusal = std::get_if<RefuseMessage>(&message))
      refused(*refusal);
    else
      messaging_.drop(stats.malformed,
                      "dropped a message that the server sent before its handshake");
    return false;
  }
  // Tested before accepted_, so a goodbye also ends a client that is still waiting to be accepted.
  if (std::holds_alternative<GoodbyeMessage>(message)) {
    hooks_.stop(ClientStopReason::ServerClosed,
                "client stopped: the desktop at " + target_ +
                    " ended the connection on purpose (it stopped or quits)",
                LogLevel::Info);
    return false;
  }
  if (!accepted_) {
    if (std::holds_alternative<HandshakeReplyMessage>(message)) {
      messaging_.drop(stats.malformed, "dropped a second handshake message from the server");
    } else if (const auto* code = std::get_if<PairingCodeMessage>(&message)) {
      pairing_code(*code);
    } else if (std::holds_alternative<WelcomeMessage>(message)) {
      welcome();
    } else if (const auto* refusal = std::get_if<RefuseMessage>(&message)) {
      refused(*refusal);
    } else {
      messaging_.drop(stats.malformed,
                      "dropped a message the server sent before accepting this client");
    }
    return false;
  }
  // A refusal ends the connection even after the welcome.
  if (const auto* refusal = std::get_if<RefuseMessage>(&message)) {
    refused(*refusal);
    return false;
  }
  return true;
}

// --- the handshake and its outcome -----------------------------------------------------------

void ClientSide::reply(const HandshakeReplyMessage& reply) {
  const Result<PeerIdentity> desktop = session_->read_reply(reply.handshake);
  if (!desktop) {
    ++messaging_.stats().handshake_failed;
    hooks_.stop(ClientStopReason::HandshakeFailed,
                "client stopped: the handshake of the server at " + target_ + " does not verify (" +
                    desktop.error().message + "); it may not be a tiltaim desktop",
                LogLevel::Error);
    return;
  }
  // Stored before the key checks, so that a stop for a changed key is not taken by stopped for an
  // IK attempt without an answer, which would switch the next one to XX.
  server_identity_ = *desktop;
  // Stricter than the trust check below: if the phone was joined to desktop A and the address now
  // answers as desktop B, it stops even when B is paired too.
  if (!resume_key_.empty() && desktop->fingerprint != resume_key_) {
    // The address now answers with another key: not the desktop whose place this phone held.
    ++messaging_.stats().key_changed;
    hooks_.stop(ClientStopReason::KeyChanged,
                "client stopped, nothing sent: coming back to " + target_ +
                    ", this phone met another key (" + short_fingerprint(desktop->fingerprint) +
                    ") than the desktop it was joined to; pick the desktop again in the list",
                LogLevel::Error);
    return;
  }
  // The verdict is kept for welcome, which records a desktop that was not yet trusted.
  server_verdict_ = config_.trust->check(desktop->name, desktop->fingerprint);
  if (server_verdict_ == TrustVerdict::KeyChanged) {
    ++messaging_.stats().key_changed;
    hooks_.stop(ClientStopReason::KeyChanged,
                "client stopped, nothing sent: the desktop \"" + desktop->name + "\" at " +
                    target_ + " shows another key than when this phone paired with it (now " +
                    short_fingerprint(desktop->fingerprint) +
                    "). Someone may be posing as it; if it was reinstalled, forget it on this "
                    "phone (--forget \"" +
                    desktop->name + "\") and pair again",
                LogLevel::Error);
    return;
  }
  // The proving handshake ends with the desktop's message: the Welcome follows, sealed.
  if (session_->pattern() == HandshakePattern::IK) return;
  Writer& handshake = messaging_.handshake();
  handshake.clear();
  // XX needs one more message from this side. It goes out plain because the server cannot open
  // sealed messages until it has read it.
  if (const VoidResult written = session_->write_finish(handshake); !written) {
    hooks_.stop(ClientStopReason::HandshakeFailed, "client stopped: " + written.error().message,
                LogLevel::Error);
    return;
  }
  Writer& message = messaging_.message();
  message.clear();
  encode_handshake_finish(message, {handshake.bytes()});
  messaging_.send_plain(server_peer_, message.bytes());
  messaging_.transport().flush();
}

void ClientSide::pairing_code(const PairingCodeMessage& message) {
  // The code is taken only after the session has accepted the desktop's nonce; if it does not,
  // pairing stops and no code is shown.
  if (const VoidResult revealed = session_->reveal(message.desktop_nonce); !revealed) {
    ++messaging_.stats().handshake_failed;
    hooks_.stop(ClientStopReason::HandshakeFailed,
                "client stopped: the pairing with the server at " + target_ +
                    " cannot be trusted: " + revealed.error().message,
                LogLevel::Error);
    return;
  }
  code_ = session_->pairing_code();
  log_info("pairing: waiting for the desktop \"" + server_identity_->name +
           "\" to accept this phone; code " + code_ + " (the desktop shows the same code)");
}

void ClientSide::welcome() {
  // Trust is recorded only now that the desktop has let this phone in, so a refused or timed-out
  // pairing leaves nothing remembered.
  if (server_verdict_ != TrustVerdict::Trusted) {
    config_.trust->remember(server_identity_->name, server_identity_->fingerprint);
    log_info("paired with desktop \"" + server_identity_->name + "\" (" +
             short_fingerprint(server_identity_->fingerprint) + ")");
  }
  // Done for desktops already trusted as well, so the key is filed under the host used this time
  // and connected can choose IK there next time.
  if (const auto& key = session_->peer_key())
    config_.trust->remember_key_at(host_of(target_), *key);
  code_.clear();
  accepted_ = true;
  // Counted before the key is cleared, since a non-empty key is what marks this join as a return.
  if (!resume_key_.empty()) ++messaging_.stats().resumed;
  resume_key_.clear();
  log_info("client connected to " + target_);
  // Called last, so the hook finds the client already accepted and the desktop remembered.
  hooks_.accepted();
}

// Serves refusals from every stage, plain or sealed. Each reason maps to its own stop reason and
// to advice for the user, and all of them leave through the single stop call at the end.
void ClientSide::refused(const RefuseMessage& refusal) {
  std::string why;
  ClientStopReason reason = ClientStopReason::VersionMismatch;
  switch (refusal.reason) {
    case RefuseReason::VersionMismatch:
      reason = ClientStopReason::VersionMismatch;
      why = "it speaks protocol version " + std::to_string(refusal.server_version) +
            ", this client speaks " + std::to_string(config_.protocol_version) +
            "; install the same version of tiltaim on both devices";
      break;
    case RefuseReason::ServerFull:
      reason = ClientStopReason::ServerFull;
      why = "it already serves its " + std::to_string(refusal.max_connections) +
            " phones; disconnect another phone first";
      break;
    case RefuseReason::PairingRefused:
      reason = ClientStopReason::PairingRefused;
      why =
          "the desktop's user refused to pair with this phone; ask them, then try again in a "
          "while";
      break;
    case RefuseReason::PairingBusy:
      reason = ClientStopReason::PairingBusy;
      why = "another phone is asking the desktop to pair; try again in a minute";
      break;
    case RefuseReason::PairingTimedOut:
      reason = ClientStopReason::PairingTimedOut;
      why = "nobody accepted this phone on the desktop in time; try again and accept it there";
      break;
    case RefuseReason::PairingClosed:
      reason = ClientStopReason::PairingClosed;
      why =
          "pairing is not open on the desktop; press \"Pair a phone\" there, then connect "
          "again";
      break;
    case RefuseReason::HandshakeTimedOut:
      reason = ClientStopReason::HandshakeTimedOut;
      why =
          "the handshake did not finish in time (a slow or lossy network); this phone may try "
          "again";
      break;
  }
  hooks_.stop(reason, "client stopped: the server at " + target_ + " refused this client: " + why,
              LogLevel::Error);
}

}  // namespace tiltaim
