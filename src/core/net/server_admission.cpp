/*
 * Moves a transport connection through its stages until it is accepted, waits for the desktop's
 * user, or is closed. screen() passes handshake messages to hello() and finish(), which lead to
 * admit(), ask_to_pair() or a close; a pending request goes on later through accept_pairing(),
 * refuse_pairing() or expire(). These paths share the slot table, the kept places, the pairing
 * window and the peer table, so the order in which they change them matters. start() has to run
 * before phones connect: without its slots admit() refuses them as if the server were full.
 */
#include "core/net/server_admission.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/fingerprint.h"

namespace tiltaim {
namespace {

// "192.168.1.20" of "192.168.1.20:53211": connections are counted per host, whatever port.
std::string host_of(const std::string& address) {
  // The last colon starts the port; an address without a colon is its own host.
  const auto colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

std::string whole_seconds(double seconds) {
  return std::to_string(static_cast<long>(seconds + 0.5));
}

}  // namespace

double ServerAdmission::now_s() const {
  return clock_or_monotonic(config_.clock_s);
}

ServerAdmission::ServerAdmission(const NetworkConfig& config, PeerMessaging& messaging,
                                 ServerPeers& peers, Hooks hooks)
    : config_(config), messaging_(messaging), peers_(peers), hooks_(std::move(hooks)) {}

void ServerAdmission::start() {
  // The new window must be in place before open_pairing(), which acts on window_; replacing it
  // afterwards would lose the opening.
  window_ = PairingWindow(config_.max_pairing_requests);
  if (config_.pairing_window_at_start_s > 0.0) open_pairing(config_.pairing_window_at_start_s);
  // A negative setting counts as 0, since converting it to size_t directly would ask for an
  // enormous table.
  slots_.assign(static_cast<size_t>(std::max(0, config_.max_connections)), std::nullopt);
  next_expiry_check_s_ = now_s() + kExpiryCheckInterval_s;
}

void ServerAdmission::stop() {
  window_ = PairingWindow(config_.max_pairing_requests);
  slots_.clear();
  kept_.clear();  // the layer removes every object as it stops
}

// Counts by walking the whole table. A phone waiting for a pairing answer still counts, while
// accepted and closing connections do not, nor do those marked over_cap, which wait outside the
// pools.
ServerAdmission::Unverified ServerAdmission::unverified(const std::string& host) const {
  Unverified count;
  for (const auto& [other, other_state] : peers_)
    if (other_state.stage != PeerStage::Accepted && other_state.stage != PeerStage::Closing &&
        !other_state.over_cap) {
      ++count.in_all;
      if (host_of(other_state.address) == host) ++count.from_host;
    }
  return count;
}

void ServerAdmission::connected(PeerId peer) {
  ServerPeer state;
  // Neither start() nor stop() resets the ids, so an answer to an old pairing request cannot match
  // a connection that came after a restart.
  state.id = next_connection_id_++;
  state.progress_at_s = now_s();
  state.address = messaging_.transport().peer_address(peer);
  // The new connection is not in the table yet, so this counts the others only. With a cap of 2
  // per address and two unproved connections from the host, from_host is 2 and the third is marked
  // over_cap.
  const Unverified count = unverified(host_of(state.address));
  if (count.from_host >= config_.max_unverified_per_address ||
      count.in_all >= config_.max_unverified) {
    // Judged at its hello, which may prove a trusted key. Until then it holds a place outside
    // every pool, and the oldest of those gives way to a newer one.
    state.over_cap = true;
    // 0 means none found yet. Ids are handed out in rising order, so the smallest id is the oldest
    // connection.
    PeerId oldest = 0;
    ConnectionId oldest_id = 0;
    int over = 0;
    for (const auto& [other, other_state] : peers_)
      if (other_state.over_cap && other_state.stage == PeerStage::AwaitingHello) {
        ++over;
        if (oldest == 0 || other_state.id < oldest_id) oldest = other, oldest_id = other_state.id;
      }
    // With max_over_cap at 3 and three already waiting, the oldest goes before the new one is
    // added, so three remain. A setting of 0 or less still leaves room for one.
    if (over >= std::max(1, config_.max_over_cap) && oldest != 0)
      reject_over_cap(oldest, peers_.at(oldest).address);
  } else {
    log_info("connection " + std::to_string(state.id) + " from " + state.address);
  }
  peers_[peer] = std::move(state);
}

// The address may be a reference into the peer's own table entry, so its host is copied out first.
// The erase at the end invalidates that reference and the caller's ServerPeer, so callers must not
// touch either afterwards.
void ServerAdmission::reject_over_cap(PeerId peer, const std::string& address) {
  const std::string host = host_of(address);
  const Unverified count = unverified(host);
  const std::string why =
      count.from_host >= config_.max_unverified_per_address
          ? std::to_string(count.from_host) +
                " connections from there have not proved a trusted key yet"
          : std::to_string(count.in_all) +
                " connections in all have not proved a trusted key yet, the most it takes";
  // Refused before it took anything, so that strangers cannot fill the peer table.
  messaging_.drop(messaging_.stats().address_capped,
                  "closed a connection from " + host + " at once: " + why);
  messaging_.transport().reject(peer);
  peers_.erase(peer);
}

void ServerAdmission::ended(PeerId peer, const ServerPeer& state) {
  // Withdrawn here so that a request whose phone has gone can no longer be accepted and does not
  // hold a place in the window.
  if (window_.is_pending(peer)) {
    window_.remove(peer);
    log_info("the pairing request of " + peer_name(state) + " ended: the phone went away");
  }
  // take_place_back() sets the slot of a replaced connection to -1, so its late end does not free
  // the slot its successor now holds. The size check covers a table that stop() has emptied.
  if (state.slot >= 0 && static_cast<size_t>(state.slot) < slots_.size())
    slots_[static_cast<size_t>(state.slot)].reset();
}

// Needs a state that still has its session. The entry in slots_ stays filled, which is what keeps
// admit() from giving the slot to another phone during the wait. With loss_grace_s at 30, a
// connection lost at 100 s is kept until 130 s.
void ServerAdmission::keep_place(const ServerPeer& state) {
  const std::string& fingerprint = state.session->peer().fingerprint;
  if (auto it = kept_.find(fingerprint); it != kept_.end()) {
    // Two places for one key cannot be: the older one is given up.
    const KeptPlace older = it->second;
    kept_.erase(it);
    if (older.slot >= 0 && static_cast<size_t>(older.slot) < slots_.size())
      slots_[static_cast<size_t>(older.slot)].reset();
    hooks_.released(older.player);
  }
  kept_[fingerprint] =
      KeptPlace{state.player, state.slot, now_s() + config_.loss_grace_s,
                peer_name(state) + " (phone \"" + state.session->peer().name + "\")"};
}

// Searches live connections before kept places and takes the first match. Whatever it returns no
// longer belongs to anyone else, so the caller has to use the place or release it.
std::pair<NetId, int> ServerAdmission::take_place_back(PeerId peer,
                                                       const std::string& fingerprint) {
  for (auto& [other, other_state] : peers_) {
    if (other == peer || other_state.stage != PeerStage::Accepted || !other_state.session ||
        other_state.session->peer().fingerprint != fingerprint)
      continue;
    log_info(peer_name(other_state) +
             " is replaced by a new connection of the same phone; it gets its place");
    const std::pair<NetId, int> place{other_state.player, other_state.slot};
    // Cleared before the disconnect, because the end of the old connection would otherwise free a
    // place that has already moved.
    other_state.player = 0;
    other_state.slot = -1;
    other_state.stage = PeerStage::Closing;
    messaging_.transport().disconnect(other);
    return place;
  }
  auto it = kept_.find(fingerprint);
  if (it == kept_.end()) return {0, -1};
  // Copied and erased at once, so that expire() cannot give up a place that is in use again.
  const KeptPlace kept = it->second;
  kept_.erase(it);
  log_info("the phone of " + kept.who + " is back: it takes its place again");
  return {kept.player, kept.slot};
}

// A handshake message is taken only in its own stage and only if it arrived plain; a repeated or
// sealed one is dropped. After true the caller must not use `state`, since a hello over the cap
// may have erased it.
bool ServerAdmission::screen(PeerId peer, ServerPeer& state, const Message& message,
                             Arrival arrival) {
  NetworkStats& stats = messaging_.stats();
  if (const auto* hello_message = std::get_if<HelloMessage>(&message)) {
    if (state.stage == PeerStage::AwaitingHello && arrival == Arrival::Plain)
      hello(peer, state, *hello_message);
    else
      messaging_.drop(stats.malformed, "dropped a second hello from " + peer_name(state));
    return true;
  }
  if (const auto* finish_message = std::get_if<HandshakeFinishMessage>(&message)) {
    if (state.stage == PeerStage::AwaitingFinish && arrival == Arrival::Plain)
      finish(peer, state, *finish_message);
    else
      messaging_.drop(stats.malformed,
                      "dropped a handshake message that " + peer_name(state) + " sent out of turn");
    return true;
  }
  if (state.stage != PeerStage::Accepted) {
    messaging_.drop(stats.unpaired, "dropped a message that " + peer_name(state) +
                                        " sent before its handshake ended");
    return true;
  }
  return false;
}

// --- the handshake ---------------------------------------------------------------------------

void ServerAdmission::hello(PeerId peer, ServerPeer& state, const HelloMessage& hello) {
  // Gives the next step its full time. With a timeout of 5 s, a connection made at 10 s whose
  // hello comes at 14 s has until 19 s to finish, not until 15 s.
  state.progress_at_s = now_s();
  if (hello.version != config_.protocol_version) {
    log_error("refused " + peer_name(state) + ": it speaks protocol version " +
              std::to_string(hello.version) + ", this server speaks " +
              std::to_string(config_.protocol_version) +
              "; install the same version of tiltaim on both devices");
    refuse(peer, state, RefuseReason::VersionMismatch);
    return;
  }
  // Goes before the over_cap test, because a proving hello is the one kind that can lift the cap.
  // A pairing hello over the cap is turned away below before a session is built for it.
  if (hello.kind == HelloHandshake::IK) {
    proving_hello(peer, state, hello);
    return;
  }
  if (state.over_cap) {
    reject_over_cap(peer, state.address);  // `state` is gone from here
    return;
  }
  state.session = std::make_unique<PeerSession>(*config_.crypto, HandshakeRole::Responder,
                                                config_.identity, config_.device_name);
  // messaging_ lends out these writers for reuse, so each is cleared before use. Two are needed,
  // since the reply is encoded into one while it reads the handshake bytes held in the other.
  Writer& handshake = messaging_.handshake();
  handshake.clear();
  if (const VoidResult answered = state.session->answer_hello(hello.handshake, handshake);
      !answered) {
    messaging_.drop(messaging_.stats().handshake_failed,
                    "closed " + peer_name(state) + ": its hello does not start a handshake (" +
                        answered.error().message + ")");
    state.stage = PeerStage::Closing;
    messaging_.transport().disconnect(peer);
    return;
  }
  Writer& message = messaging_.message();
  message.clear();
  encode_handshake_reply(message, {handshake.bytes()});
  messaging_.send_plain(peer, message.bytes());
  // From here screen() takes nothing but a plain finish from this peer.
  state.stage = PeerStage::AwaitingFinish;
}

// Reads the phone's identity out of the hello and asks the trust store before writing a reply, so
// a key that is not trusted gets no handshake answer.
void ServerAdmission::proving_hello(PeerId peer, ServerPeer& state, const HelloMessage& hello) {
  state.session =
      std::make_unique<PeerSession>(*config_.crypto, HandshakeRole::Responder, config_.identity,
                                    config_.device_name, HandshakePattern::IK);
  const Result<PeerIdentity> phone = state.session->read_proving_hello(hello.handshake);
  // The test for a failed read comes first, because only a successful result has a name and
  // fingerprint to look up.
  if (!phone || config_.trust->check(phone->name, phone->fingerprint) != TrustVerdict::Trusted) {
    // Over the cap, both failures end in the same rejection and are counted as address_capped, not
    // as handshake_failed or untrusted_proof.
    if (state.over_cap) {
      reject_over_cap(peer, state.address);
      return;
    }
    if (!phone)
      messaging_.drop(messaging_.stats().handshake_failed,
                      "closed " + peer_name(state) + ": its hello does not verify (" +
                          phone.error().message +
                          "; a phone that holds an old key of this desktop pairs again)");
    else
      messaging_.drop(messaging_.stats().untrusted_proof,
                      "closed " + peer_name(state) + ": it proved the key of phone \"" +
                          phone->name + "\" (" + short_fingerprint(phone->fingerprint) +
                          "), which this desktop does not trust; it may ask to pair");
    state.stage = PeerStage::Closing;
    messaging_.transport().disconnect(peer);
    return;
  }
  Writer& handshake = messaging_.handshake();
  handshake.clear();
  if (const VoidResult answered = state.session->write_proving_reply(handshake); !answered) {
    messaging_.drop(messaging_.stats().handshake_failed,
                    "closed " + peer_name(state) + ": " + answered.error().message);
    state.stage = PeerStage::Closing;
    messaging_.transport().disconnect(peer);
    return;
  }
  if (state.over_cap) {
    state.over_cap = false;
    log_info("connection " + std::to_string(state.id) + " from " + state.address +
             " proved a trusted key beyond its address's cap on unproved connections");
  }
  // The plain reply has to go out before admit() sends the sealed Welcome: the phone needs this
  // reply to derive the session keys.
  Writer& message = messaging_.message();
  message.clear();
  encode_handshake_reply(message, {handshake.bytes()});
  messaging_.send_plain(peer, message.bytes());
  admit(peer, state);
}

void ServerAdmission::finish(PeerId peer, ServerPeer& state, const HandshakeFinishMessage& finish) {
  const Result<PeerIdentity> phone = state.session->read_finish(finish.handshake);
  if (!phone) {
    messaging_.drop(messaging_.stats().handshake_failed, "closed " + peer_name(state) +
                                                             ": its handshake does not verify (" +
                                                             phone.error().message + ")");
    state.stage = PeerStage::Closing;
    messaging_.transport().disconnect(peer);
    return;
  }
  // Every verdict other than Trusted leads to a pairing request, not to a slot.
  if (config_.trust->check(phone->name, phone->fingerprint) == TrustVerdict::Trusted)
    admit(peer, state);
  else
    ask_to_pair(peer, state);
}

// Needs a session whose handshake is complete, since it reads the phone's identity and sends
// sealed. A refusal for lack of slots also ends here, so callers cannot take its return as
// acceptance.
void ServerAdmission::admit(PeerId peer, ServerPeer& state) {
  auto [kept, slot] = take_place_back(peer, state.session->peer().fingerprint);
  if (kept != 0) ++messaging_.stats().resumed;
  // A slot outside the present table counts as none, and the search below then looks for a free
  // one.
  if (slot >= 0 && static_cast<size_t>(slot) >= slots_.size()) slot = -1;
  // Takes the lowest free slot: with 0 and 2 taken, i = 1 sets slot to 1 and ends the loop. A
  // phone that got its old slot back skips the search.
  for (size_t i = 0; slot < 0 && i < slots_.size(); ++i)
    if (!slots_[i]) slot = static_cast<int>(i);
  if (slot < 0) {
    log_warning("refused " + peer_name(state) + ": all " + std::to_string(slots_.size()) +
                " connection slots are taken");
    // take_place_back() has already removed the player from its former holder, so nothing else
    // would give it up.
    if (kept != 0) hooks_.released(kept);
    refuse(peer, state, RefuseReason::ServerFull);
    return;
  }
  state.stage = PeerStage::Accepted;
  state.slot = slot;
  log_info("connection " + std::to_string(state.id) + " is the trusted phone \"" +
           state.session->peer().name + "\" (" +
           short_fingerprint(state.session->peer().fingerprint) + ")");
  Writer& message = messaging_.message();
  message.clear();
  encode_welcome(message, {config_.protocol_version, state.id});
  messaging_.send_sealed(peer, state.session.get(), message.bytes(), Delivery::Reliable);
  // The slot is taken now, so that the player's own hooks find a full table; it holds the
  // player once it exists.
  slots_[static_cast<size_t>(slot)] = NetworkConnection{
      state.id, state.address, state.session->peer().name, state.session->peer().fingerprint, {}};
  // Copied because the hook may end the connection and leave `state` dangling. Comparing the id
  // afterwards also tells whether the slot has gone to someone else in the meantime.
  const ConnectionId id = state.id;
  GameObject* player = hooks_.admitted(peer, state, kept);
  // A hook may have ended the connection, or stopped the server, meanwhile.
  if (static_cast<size_t>(slot) < slots_.size() && slots_[static_cast<size_t>(slot)] &&
      slots_[static_cast<size_t>(slot)]->id == id)
    slots_[static_cast<size_t>(slot)]->player = Ref(player);
}

// Leaves the peer in the table as Closing and does not touch the pairing window. expire() relies
// on the first while it walks peers_; callers with a listed request must take it off the window
// themselves.
void ServerAdmission::refuse(PeerId peer, ServerPeer& state, RefuseReason reason) {
  Writer& message = messaging_.message();
  message.clear();
  // Without the lower bound a setting of -1 would be sent as 4294967295.
  encode_refuse(message, {reason, config_.protocol_version,
                          static_cast<std::uint32_t>(std::max(0, config_.max_connections))});
  // Sealed once the session exists, so that nobody else can refuse a phone in the desktop's name.
  if (state.session && state.session->established())
    messaging_.send_sealed(peer, state.session.get(), message.bytes(), Delivery::Reliable);
  else
    messaging_.send_plain(peer, message.bytes());
  state.stage = PeerStage::Closing;
  messaging_.transport().disconnect(peer);  // after the refusal is delivered
}

// --- pairing ---------------------------------------------------------------------------------

void ServerAdmission::ask_to_pair(PeerId peer, ServerPeer& state) {
  NetworkStats& stats = messaging_.stats();
  const PeerIdentity& phone = state.session->peer();
  const std::string who = peer_name(state) + " (phone \"" + phone.name + "\", " +
                          short_fingerprint(phone.fingerprint) + ")";
  const double now = now_s();
  // Only Listed leaves the switch; the other verdicts drop the request with a count and a reason
  // for the phone, then return.
  switch (window_.consider(peer, phone.fingerprint, host_of(state.address), now)) {
    case PairingWindow::Verdict::Listed:
      break;
    case PairingWindow::Verdict::Closed:
      messaging_.drop(stats.pairing_closed,
                      "refused the pairing request of " + who +
                          ": pairing is not open (press \"Pair a phone\" on the desktop first)");
      refuse(peer, state, RefuseReason::PairingClosed);
      return;
    case PairingWindow::Verdict::RefusedKey:
    case PairingWindow::Verdict::RefusedHost:
      messaging_.drop(stats.pairing_refused,
                      "refused the pairing request of " + who +
                          ": the desktop's user refused a request of this phone less than " +
                          whole_seconds(config_.pairing_retry_wait_s) +
                          " s ago, or one from its address since pairing opened");
      refuse(peer, state, RefuseReason::PairingRefused);
      return;
    case PairingWindow::Verdict::HostListed:
    case PairingWindow::Verdict::Full:
      messaging_.drop(stats.pairing_busy,
                      "refused the pairing request of " + who +
                          ": another pairing request is waiting for the desktop's user (one per "
                          "address, " +
                          std::to_string(window_.max_requests()) + " at most)");
      refuse(peer, state, RefuseReason::PairingBusy);
      return;
  }
  state.stage = PeerStage::PendingPairing;
  // Starts the wait for the user's answer, separate from the handshake deadline. With
  // pairing_timeout_s at 60, a request listed at 100 s is refused at the first check from 160 s
  // on.
  state.pending_since_s = now;
  Writer& message = messaging_.message();
  message.clear();
  // Sends the desktop's nonce and not the code, which this side reads from its session.
  encode_pairing_code(message, {state.session->desktop_nonce()});
  messaging_.send_sealed(peer, state.session.get(), message.bytes(), Delivery::Reliable);
  // The code itself is no warning: a person at the terminal must read it on the phone (and type
  // it, or compare it with the window's dialog), not copy it from the log.
  log_warning("pairing request from " + who +
              ": accept it only if the phone shows the same code as the desktop's dialog, or "
              "type the code the phone shows at the prompt");
  log_info("the pairing code of " + who + " is " + state.session->pairing_code());
}

void ServerAdmission::open_pairing(double length_s) {
  // Read before open(), which changes the answer; it only picks the wording of the log line.
  const bool was_open = window_.is_open(now_s());
  window_.open(now_s(), length_s);
  log_info(std::string(was_open ? "pairing stays open" : "pairing opened") + " for " +
           whole_seconds(length_s) + " s: phones this desktop does not know may ask to pair");
}

void ServerAdmission::close_pairing() {
  // A window whose time has run out may still list requests. Without the second test the call from
  // expire() would return here and leave them waiting.
  if (!window_.is_open(now_s()) && !window_.ran_out(now_s())) return;
  // Copied: each refusal leaves the list.
  const std::vector<PeerId> waiting = window_.pending();
  // Emptied before the refusals, so that the later end of these connections is not logged as a
  // phone that went away.
  window_.close();
  window_.clear();
  for (const PeerId peer : waiting)
    if (auto it = peers_.find(peer); it != peers_.end()) {
      ++messaging_.stats().pairing_closed;
      log_info("the pairing request of " + peer_name(it->second) + " ended: pairing closed");
      refuse(peer, it->second, RefuseReason::PairingClosed);
    }
  log_info("pairing closed: phones this desktop does not know are refused");
}

// Walks the window's list and not the whole table, so the id of a connection that is not waiting
// gives nullptr. The result points into peers_ and is valid only while that entry exists.
std::pair<const PeerId, ServerPeer>* ServerAdmission::pending(ConnectionId connection) {
  for (const PeerId peer : window_.pending())
    if (auto it = peers_.find(peer); it != peers_.end() && it->second.id == connection) return &*it;
  return nullptr;
}

std::vector<PairingRequest> ServerAdmission::pairing_requests() const {
  std::vector<PairingRequest> requests;
  for (const PeerId peer : window_.pending()) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) continue;
    const ServerPeer& state = it->second;
    const PeerIdentity& phone = state.session->peer();
    // The last field is the time waited so far: listed at 100 s and asked for at 130 s gives 30.
    requests.push_back({state.id, state.address, phone.name, phone.fingerprint,
                        state.session->pairing_code(), now_s() - state.pending_since_s});
  }
  return requests;
}

// True means the request was found, not that the phone got in: admit() may still refuse it when
// the slots are full.
bool ServerAdmission::accept_pairing(ConnectionId connection) {
  auto* entry = pending(connection);
  if (!entry) return false;
  const PeerId peer = entry->first;
  ServerPeer& state = entry->second;
  // Must come before close_pairing() below, which would otherwise refuse the phone just accepted
  // along with the rest.
  window_.remove(peer);
  const PeerIdentity phone = state.session->peer();
  // Remembered before admit(), so a phone turned away for lack of a slot can come back later
  // without pairing again.
  config_.trust->remember(phone.name, phone.fingerprint);
  log_info("paired with phone \"" + phone.name + "\" (" + short_fingerprint(phone.fingerprint) +
           "): the desktop's user accepted it");
  admit(peer, state);
  // The person paired the phone they opened pairing for: the others listed are strangers, or
  // phones to pair in a window of their own.
  close_pairing();
  return true;
}

bool ServerAdmission::refuse_pairing(ConnectionId connection) {
  auto* entry = pending(connection);
  if (!entry) return false;
  ServerPeer& state = entry->second;
  const PeerIdentity& phone = state.session->peer();
  // Stores the moment the key may ask again, not the length of the wait: refused at 100 s with a
  // wait of 60 s, it is held until 160 s.
  window_.refused(entry->first, phone.fingerprint, now_s() + config_.pairing_retry_wait_s);
  log_info("refused the pairing request of phone \"" + phone.name + "\" (" +
           short_fingerprint(phone.fingerprint) +
           "): the desktop's user refused it; its address may not ask again while pairing is open");
  refuse(entry->first, state, RefuseReason::PairingRefused);
  return true;
}

// --- deadlines -------------------------------------------------------------------------------

void ServerAdmission::expire() {
  const double now = now_s();
  // After a check at 10.00 s, calls before 10.25 s return here, so a deadline may be noticed about
  // a quarter of a second late.
  if (now < next_expiry_check_s_) return;
  next_expiry_check_s_ = now + kExpiryCheckInterval_s;
  // Comes before the loop over the peers: requests refused here are already Closing there, so they
  // are told that pairing closed and not also that they timed out.
  if (window_.ran_out(now)) close_pairing();
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (now < it->second.until_s) {
      ++it;
      continue;
    }
    // Copied because the erase destroys the entry. The place is out of the map and the slot table
    // before the hook runs, and erase() returns the next entry for the loop.
    const KeptPlace kept = it->second;
    it = kept_.erase(it);
    if (kept.slot >= 0 && static_cast<size_t>(kept.slot) < slots_.size())
      slots_[static_cast<size_t>(kept.slot)].reset();
    log_info("the place of " + kept.who + " is given up: its phone did not come back within " +
             whole_seconds(config_.loss_grace_s) + " s");
    hooks_.released(kept.player);
  }
  for (auto& [peer, state] : peers_) {
    // Refused peers are Closing and match neither branch, so the next check does not refuse them
    // again.
    if ((state.stage == PeerStage::AwaitingHello || state.stage == PeerStage::AwaitingFinish) &&
        now - state.progress_at_s >= config_.handshake_timeout_s) {
      messaging_.drop(messaging_.stats().handshake_timeouts,
                      "closed " + peer_name(state) + ": it did not finish the handshake within " +
                          whole_seconds(config_.handshake_timeout_s) +
                          " s of its last step (not a tiltaim phone, another program on this "
                          "port, or a link that loses too much)");
      refuse(peer, state, RefuseReason::HandshakeTimedOut);
    } else if (state.stage == PeerStage::PendingPairing &&
               now - state.pending_since_s >= config_.pairing_timeout_s) {
      // refuse() leaves the window alone, so the request is taken off its list here.
      window_.remove(peer);
      ++messaging_.stats().pairing_timed_out;
      log_info("the pairing request of " + peer_name(state) + " timed out: nobody accepted it in " +
               whole_seconds(config_.pairing_timeout_s) + " s");
      refuse(peer, state, RefuseReason::PairingTimedOut);
    }
  }
}

}  // namespace tiltaim
