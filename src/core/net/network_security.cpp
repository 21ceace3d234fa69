// NetworkLayer: the handshake on both sides, pairing requests, sealing and opening, and the
// limits on connections that have not proved a trusted key. See core/net/network.h for the
// rules and docs/protocol.md for the bytes.

#include <cassert>
#include <string>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"

namespace tiltaim {
namespace {

// "192.168.1.20" of "192.168.1.20:53211": connections are counted per host, whatever port.
std::string host_of(const std::string& address) {
  // The last colon is the one cut at, so a bracketed IPv6 address keeps its inner colons:
  // "[::1]:80" gives "[::1]". Text without a colon comes back whole.
  const auto colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

// Adding 0.5 before the cast rounds to the nearest second for the non-negative durations used in
// messages: 29.6 gives "30" and 2.4 gives "2".
std::string whole_seconds(double seconds) {
  return std::to_string(static_cast<long>(seconds + 0.5));
}

}  // namespace

// Gate for a start: the handshake code below dereferences config_.crypto and config_.trust without
// checking them again. A build with asserts stops here, and one without them gets the Error, whose
// text names what was being started.
VoidResult NetworkLayer::require_security(const char* starting) const {
  const bool ready = config_.crypto && config_.trust;
  assert(ready &&
         "NetworkConfig needs crypto and trust (and this device's identity) before a start");
  if (!ready)
    return Error{std::string("cannot start ") + starting +
                 ": no cryptography backend or trusted list was installed"};
  return {};
}

// A client knows one peer, its server, while a server looks the peer up in its table. The result
// is null for an unknown peer, and also for a known one whose hello has not come yet, since
// server_hello creates the session. The pointer stays owned by client_session_ or by the Peer
// entry, so it must not outlive them.
PeerSession* NetworkLayer::session_of(PeerId peer) {
  if (mode_ == Mode::Client) return peer == server_peer_ ? client_session_.get() : nullptr;
  auto it = peers_.find(peer);
  return it == peers_.end() ? nullptr : it->second.session.get();
}

// On true the plain bytes are in opened_, a member that the next call writes again, so they must
// be used before then. On false the message is counted under its cause and dropped; the connection
// itself is left as it was.
bool NetworkLayer::open_sealed(PeerSession* session, std::span<const std::uint8_t> bytes,
                               const std::string& from) {
  // A missing session and a session that has no channel yet are treated alike: neither has keys to
  // open anything with.
  SealedChannel* channel = session ? session->channel() : nullptr;
  if (!channel) {
    drop(stats_.malformed, "dropped a sealed message from " + from + " before its handshake");
    return false;
  }
  switch (channel->open(bytes, opened_)) {
    case OpenResult::Opened:
      return true;
    case OpenResult::Malformed:
      drop(stats_.malformed, "dropped a message from " + from + ": a truncated sealed message");
      return false;
    case OpenResult::Replayed:
      drop(stats_.replayed, "dropped a message from " + from +
                                ": it repeats one already received, or is too old (a replay)");
      return false;
    case OpenResult::Forged:
      drop(stats_.forged, "dropped a message from " + from +
                              ": it does not verify (changed on the way, or not sealed by that "
                              "connection)");
      return false;
  }
  // Reached only if open() returns a value outside the enumerators above; such a message counts as
  // not opened.
  return false;
}

// --- server ----------------------------------------------------------------------------------

void NetworkLayer::server_connected(PeerId peer) {
  // The entry is built locally and moved into peers_ only at the end, so the count below does not
  // include the new connection and a rejected one leaves no entry behind.
  Peer state;
  // The id is used up even if the connection is rejected below, so ids can have gaps but are not
  // handed out twice.
  state.id = next_connection_id_++;
  // The handshake timeout in expire_unverified runs from this moment.
  state.connected_at_s = monotonic_now_s();
  state.address = transport_->peer_address(peer);
  const std::string host = host_of(state.address);
  int unverified = 0;
  for (const auto& [other, other_state] : peers_)
    if (other_state.stage != PeerStage::Accepted && other_state.stage != PeerStage::Closing &&
        host_of(other_state.address) == host)
      ++unverified;
  // With a limit of 3, a host that has three connections in the handshake or waiting for pairing
  // gets its fourth rejected. Accepted and closing connections do not count, so phones already
  // admitted from the same host do not use up the limit.
  if (unverified >= config_.max_unverified_per_address) {
    // Refused before it takes anything, so that one host cannot fill the peer table.
    drop(stats_.address_capped, "closed a connection from " + host +
                                    " at once: " + std::to_string(unverified) +
                                    " connections from there have not proved a trusted key yet");
    transport_->reject(peer);
    return;
  }
  log_info("connection " + std::to_string(state.id) + " from " + state.address);
  peers_[peer] = std::move(state);
}

// Compares versions before anything else, so a phone with another version gets a reason it can
// show and no session is created for it. Otherwise it creates the responder's session, answers the
// hello and waits for the finish message.
void NetworkLayer::server_hello(PeerId peer, Peer& state, const HelloMessage& hello) {
  if (hello.version != config_.protocol_version) {
    log_error("refused " + peer_name(state) + ": it speaks protocol version " +
              std::to_string(hello.version) + ", this server speaks " +
              std::to_string(config_.protocol_version) +
              "; install the same version of tiltaim on both devices");
    refuse(peer, state, RefuseReason::VersionMismatch);
    return;
  }
  state.session = std::make_unique<PeerSession>(*config_.crypto, HandshakeRole::Responder,
                                                config_.identity, config_.device_name);
  // handshake_ and message_ are buffers shared by the handshake steps. Each is cleared before it
  // is filled, since the encoders would otherwise be handed the bytes of an earlier message.
  handshake_.clear();
  if (const VoidResult answered = state.session->answer_hello(hello.handshake, handshake_);
      !answered) {
    drop(stats_.handshake_failed, "closed " + peer_name(state) +
                                      ": its hello does not start a handshake (" +
                                      answered.error().message + ")");
    // Closing takes the connection out of the count per host and out of the timeout checks while
    // the disconnect is under way.
    state.stage = PeerStage::Closing;
    transport_->disconnect(peer);
    return;
  }
  message_.clear();
  encode_handshake_reply(message_, {handshake_.bytes()});
  send_plain(peer, message_.bytes());
  state.stage = PeerStage::AwaitingFinish;
}

// Needs the session that server_hello made. The phone's identity is known only once this message
// verifies, so the trusted list cannot be asked any earlier.
void NetworkLayer::server_finish(PeerId peer, Peer& state, const HandshakeFinishMessage& finish) {
  const Result<PeerIdentity> phone = state.session->read_finish(finish.handshake);
  if (!phone) {
    drop(stats_.handshake_failed, "closed " + peer_name(state) +
                                      ": its handshake does not verify (" + phone.error().message +
                                      ")");
    state.stage = PeerStage::Closing;
    transport_->disconnect(peer);
    return;
  }
  // Any verdict but Trusted leads to pairing, a changed key included: on this side the desktop's
  // user decides, whereas client_reply stops at a changed key.
  if (config_.trust->check(phone->name, phone->fingerprint) == TrustVerdict::Trusted)
    admit(peer, state);
  else
    ask_to_pair(peer, state);
}

// Puts an unknown phone before the desktop's user, one at a time. It first turns away a phone
// refused a short while ago, then one that comes while another waits, and only then reveals the
// desktop's nonce and shows the code.
void NetworkLayer::ask_to_pair(PeerId peer, Peer& state) {
  const PeerIdentity& phone = state.session->peer();
  const std::string who = peer_name(state) + " (phone \"" + phone.name + "\", " +
                          short_fingerprint(phone.fingerprint) + ")";
  const double now = monotonic_now_s();
  // The wait is kept by key fingerprint, so reconnecting from another port or address does not get
  // round it. With a wait of 60 s, a refusal at 100 s blocks requests until 160 s; a request at
  // 160 s or later erases the entry and goes on.
  if (auto it = refused_until_s_.find(phone.fingerprint); it != refused_until_s_.end()) {
    if (now < it->second) {
      drop(stats_.pairing_refused, "refused the pairing request of " + who +
                                       ": the desktop's user refused it less than " +
                                       whole_seconds(config_.pairing_retry_wait_s) + " s ago");
      refuse(peer, state, RefuseReason::PairingRefused);
      return;
    }
    refused_until_s_.erase(it);
  }
  // 0 stands for "no request waiting", so each way a request ends has to set pending_peer_ back to
  // 0, or later phones would all be told the server is busy.
  if (pending_peer_ != 0) {
    drop(stats_.pairing_busy, "refused the pairing request of " + who +
                                  ": another pairing request is waiting for the desktop's user");
    refuse(peer, state, RefuseReason::PairingBusy);
    return;
  }
  state.stage = PeerStage::PendingPairing;
  // The pairing timeout runs from here and not from the connection, so the time spent on the
  // handshake is not taken from the user's time to answer.
  state.pending_since_s = now;
  pending_peer_ = peer;
  message_.clear();
  // The phone needs this nonce before it can show a code: client_pairing_code checks it with
  // reveal() and derives the code after that.
  encode_pairing_code(message_, {state.session->desktop_nonce()});
  send_to(peer, message_.bytes(), Delivery::Reliable);
  log_warning("pairing request from " + who + ", code " + state.session->pairing_code() +
              ": accept it if the phone shows the same code, else refuse it");
}

// Gives a snapshot for the user interface, with the seconds waited so far as its last value. The
// connection id in it is what accept_pairing and refuse_pairing expect back.
std::optional<PairingRequest> NetworkLayer::pairing_request() const {
  auto it = peers_.find(pending_peer_);
  if (mode_ != Mode::Server || it == peers_.end()) return std::nullopt;
  const Peer& state = it->second;
  const PeerIdentity& phone = state.session->peer();
  return PairingRequest{state.id,
                        state.address,
                        phone.name,
                        phone.fingerprint,
                        state.session->pairing_code(),
                        monotonic_now_s() - state.pending_since_s};
}

// The id must match the request that is waiting now. If the user was shown connection 7, it timed
// out and connection 8 is asking, accepting 7 returns false and does not let 8 in.
bool NetworkLayer::accept_pairing(ConnectionId connection) {
  auto it = peers_.find(pending_peer_);
  if (mode_ != Mode::Server || it == peers_.end() || it->second.id != connection) return false;
  Peer& state = it->second;
  pending_peer_ = 0;
  const PeerIdentity phone = state.session->peer();
  // Remembering the key is what lets the next connection of this phone pass the check in
  // server_finish without asking the user again.
  config_.trust->remember(phone.name, phone.fingerprint);
  log_info("paired with phone \"" + phone.name + "\" (" + short_fingerprint(phone.fingerprint) +
           "): the desktop's user accepted it");
  admit(it->first, state);
  return true;
}

// Takes the same connection id check as accept_pairing, so a late answer cannot hit a newer
// request.
bool NetworkLayer::refuse_pairing(ConnectionId connection) {
  auto it = peers_.find(pending_peer_);
  if (mode_ != Mode::Server || it == peers_.end() || it->second.id != connection) return false;
  Peer& state = it->second;
  pending_peer_ = 0;
  const PeerIdentity& phone = state.session->peer();
  // Read by ask_to_pair, which turns the same key away until this time has passed.
  refused_until_s_[phone.fingerprint] = monotonic_now_s() + config_.pairing_retry_wait_s;
  log_info("refused the pairing request of phone \"" + phone.name + "\" (" +
           short_fingerprint(phone.fingerprint) + "): the desktop's user refused it");
  refuse(it->first, state, RefuseReason::PairingRefused);
  return true;
}

// Closes connections that stay too long in the handshake or in pairing. It may be called often: it
// does its work at most once per kExpiryCheckInterval_s, so a timeout can take effect that much
// later than configured.
void NetworkLayer::expire_unverified() {
  const double now = monotonic_now_s();
  if (now < next_expiry_check_s_) return;
  next_expiry_check_s_ = now + kExpiryCheckInterval_s;
  // The loop walks peers_ itself, so nothing called from its body may erase the entry it stands
  // on.
  for (auto& [peer, state] : peers_) {
    // The time counts from the connection, not from the last message, so sending slowly does not
    // extend it. With a timeout of 10 s, a phone connected at 5 s is closed by the first check at
    // 15 s or later.
    if ((state.stage == PeerStage::AwaitingHello || state.stage == PeerStage::AwaitingFinish) &&
        now - state.connected_at_s >= config_.handshake_timeout_s) {
      drop(stats_.handshake_timeouts,
           "closed " + peer_name(state) + ": it did not finish the handshake within " +
               whole_seconds(config_.handshake_timeout_s) +
               " s (not a tiltaim phone, or another program on this port)");
      state.stage = PeerStage::Closing;
      transport_->disconnect(peer);
    } else if (state.stage == PeerStage::PendingPairing &&
               now - state.pending_since_s >= config_.pairing_timeout_s) {
      // Frees the single pairing place for the next phone. Unlike refuse_pairing, no wait is
      // recorded, so this phone may ask again at once.
      pending_peer_ = 0;
      ++stats_.pairing_timed_out;
      log_info("the pairing request of " + peer_name(state) + " timed out: nobody accepted it in " +
               whole_seconds(config_.pairing_timeout_s) + " s");
      refuse(peer, state, RefuseReason::PairingTimedOut);
    }
  }
}

// --- client ----------------------------------------------------------------------------------

void NetworkLayer::client_connected(PeerId peer) {
  // A new session replaces that of an earlier connection, so no handshake state carries over. The
  // protocol version travels beside the handshake bytes, which lets the server refuse a mismatch
  // before it reads them.
  server_peer_ = peer;
  client_session_ = std::make_unique<PeerSession>(*config_.crypto, HandshakeRole::Initiator,
                                                  config_.identity, config_.device_name);
  handshake_.clear();
  if (const VoidResult written = client_session_->write_hello(handshake_); !written) {
    client_stopped("client stopped: " + written.error().message, LogLevel::Error, 0.0);
    return;
  }
  message_.clear();
  encode_hello(message_, {config_.protocol_version, handshake_.bytes()});
  send_plain(peer, message_.bytes());
  transport_->flush();
}

// The desktop's key is checked between reading the reply and writing the finish message. The order
// matters, because the finish message is where the server learns this phone's identity, and a
// desktop with a changed key must not get it.
void NetworkLayer::client_reply(const HandshakeReplyMessage& reply) {
  const Result<PeerIdentity> desktop = client_session_->read_reply(reply.handshake);
  if (!desktop) {
    ++stats_.handshake_failed;
    client_stopped("client stopped: the handshake of the server at " + client_target_ +
                       " does not verify (" + desktop.error().message +
                       "); it may not be a tiltaim desktop",
                   LogLevel::Error, 0.0);
    return;
  }
  server_identity_ = *desktop;
  // Kept for client_welcome, which has to know whether this desktop is new. Only KeyChanged stops
  // here; a desktop not yet trusted goes on to pairing.
  server_verdict_ = config_.trust->check(desktop->name, desktop->fingerprint);
  if (server_verdict_ == TrustVerdict::KeyChanged) {
    ++stats_.key_changed;
    client_stopped("client stopped, nothing sent: the desktop \"" + desktop->name + "\" at " +
                       client_target_ +
                       " shows another key than when this phone paired with it (now " +
                       short_fingerprint(desktop->fingerprint) +
                       "). Someone may be posing as it; if it was reinstalled, forget it on this "
                       "phone (--forget \"" +
                       desktop->name + "\") and pair again",
                   LogLevel::Error, 0.0);
    return;
  }
  handshake_.clear();
  if (const VoidResult written = client_session_->write_finish(handshake_); !written) {
    client_stopped("client stopped: " + written.error().message, LogLevel::Error, 0.0);
    return;
  }
  message_.clear();
  encode_handshake_finish(message_, {handshake_.bytes()});
  send_plain(server_peer_, message_.bytes());
  transport_->flush();
}

// The code is derived only after the session has accepted the desktop's nonce; if reveal() fails,
// the client stops without showing a code. Nothing is trusted yet at this point, as that waits for
// the welcome.
void NetworkLayer::client_pairing_code(const PairingCodeMessage& message) {
  if (const VoidResult revealed = client_session_->reveal(message.desktop_nonce); !revealed) {
    ++stats_.handshake_failed;
    client_stopped("client stopped: the pairing with the server at " + client_target_ +
                       " cannot be trusted: " + revealed.error().message,
                   LogLevel::Error, 0.0);
    return;
  }
  client_code_ = client_session_->pairing_code();
  log_info("pairing: waiting for the desktop \"" + server_identity_->name +
           "\" to accept this phone; code " + client_code_ + " (the desktop shows the same code)");
}

// The desktop is remembered only now that it has accepted this phone, so a refused or timed-out
// pairing leaves nothing in the trusted list. For a desktop already trusted, the entry is not
// written again.
void NetworkLayer::client_welcome() {
  if (server_verdict_ != TrustVerdict::Trusted) {
    config_.trust->remember(server_identity_->name, server_identity_->fingerprint);
    log_info("paired with desktop \"" + server_identity_->name + "\" (" +
             short_fingerprint(server_identity_->fingerprint) + ")");
  }
  client_code_.clear();
  client_accepted_ = true;
  log_info("client connected to " + client_target_);
  change_scene(config_.connected_scene);
}

// Turns the reason into advice for the phone's user and stops the client. server_version is read
// only for a version mismatch, and max_connections only for a full server.
void NetworkLayer::client_refused(const RefuseMessage& refusal) {
  std::string why;
  switch (refusal.reason) {
    case RefuseReason::VersionMismatch:
      why = "it speaks protocol version " + std::to_string(refusal.server_version) +
            ", this client speaks " + std::to_string(config_.protocol_version) +
            "; install the same version of tiltaim on both devices";
      break;
    case RefuseReason::ServerFull:
      why = "it already serves its " + std::to_string(refusal.max_connections) +
            " phones; disconnect another phone first";
      break;
    case RefuseReason::PairingRefused:
      why =
          "the desktop's user refused to pair with this phone; ask them, then try again in a "
          "while";
      break;
    case RefuseReason::PairingBusy:
      why = "another phone is asking the desktop to pair; try again in a minute";
      break;
    case RefuseReason::PairingTimedOut:
      why = "nobody accepted this phone on the desktop in time; try again and accept it there";
      break;
  }
  client_stopped("client stopped: the server at " + client_target_ + " refused this client: " + why,
                 LogLevel::Error, 0.0);
}

}  // namespace tiltaim
