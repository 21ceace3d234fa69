// NetworkLayer: starting, stopping and the frame loop's calls; transport events and messages are
// dispatched to the parts (see core/net/network.h for the rules, docs/protocol.md for the bytes).

#include <algorithm>
#include <cassert>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/network.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

// "host" or "host:port"; false for anything else (IPv6 literals are not supported).
bool split_address(const std::string& text, std::uint16_t default_port, std::string& host,
                   std::uint16_t& port) {
  const auto colon = text.find(':');
  host = text.substr(0, colon);
  port = default_port;
  if (host.empty() || host.find_first_of(" \t\r\n") != std::string::npos) return false;
  if (colon == std::string::npos) return true;
  const std::string digits = text.substr(colon + 1);
  // At most five digits keep std::stoul from overflowing and throwing. "99999" still gets past
  // this test and is turned away by the range check below; "00080" is accepted as 80.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(digits);
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// "5" or "0.5", for log lines.
std::string seconds_text(double seconds) {
  // A stream drops trailing zeros, where std::to_string would print "0.500000".
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

// Adapter between the transport and the layer: being nested, it may call the layer's private
// handlers, so they stay out of the public interface. The transport calls it from within
// service().
class NetworkLayer::Events final : public TransportEvents {
 public:
  explicit Events(NetworkLayer& layer) : layer_(layer) {}
  void on_connected(PeerId peer) override { layer_.handle_connected(peer); }
  void on_disconnected(PeerId peer, DisconnectCause cause) override {
    layer_.handle_disconnected(peer, cause);
  }
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    layer_.handle_received(peer, bytes);
  }

 private:
  NetworkLayer& layer_;
};

// The transport must not be null, as it is dereferenced here. Members are initialised in the order
// the header declares them, so stats_, peers_ and messaging_ exist before the parts that are
// handed them. The callbacks capture this, which holds because the layer can be neither copied nor
// moved. Through them admission and the client side act on objects and scenes without knowing the
// replication part.
NetworkLayer::NetworkLayer(std::unique_ptr<Transport> transport, NetworkConfig config)
    : transport_(std::move(transport)),
      config_(std::move(config)),
      events_(std::make_unique<Events>(*this)),
      messaging_(*transport_, stats_),
      replication_(*this, config_, messaging_, peers_, local_player_started),
      admission_(config_, messaging_, peers_,
                 {[this](PeerId peer, ServerPeer& state, NetId kept) -> GameObject* {
                    // A phone back for its kept place learns every object, its own marked.
                    if (kept != 0)
                      if (GameObject* player = replication_.resume_player(peer, state, kept))
                        return player;
                    // The newcomer first learns every object that exists, then its own.
                    replication_.send_existing(peer, state);
                    return replication_.spawn_player(peer, state);
                  },
                  [this](NetId player) { replication_.despawn(player); }}),
      client_(config_, messaging_,
              {[this] { change_scene(config_.connected_scene); },
               [this](ClientStopReason reason, const std::string& why, LogLevel level) {
                 // No flush time: this path ends a client that failed, not one that leaves on
                 // purpose.
                 client_stopped(reason, why, level, 0.0);
               }}) {}

// Unlike the stop functions it changes no scene and despawns nothing. The goodbye goes out before
// close(), which gives the queued message its time to arrive.
NetworkLayer::~NetworkLayer() {
  // The runtime may already be gone: leave the objects alone, but unhook them from this layer.
  replication_.release_all();
  if (transport_ && transport_->is_open()) {
    say_goodbye();
    transport_->close(config_.stop_flush_timeout_s);
  }
}

void NetworkLayer::say_goodbye() {
  if (mode_ == Mode::Client) {
    client_.say_goodbye();
  } else if (mode_ == Mode::Server) {
    // The shared writer holds the plain goodbye once, and it is then sent to each accepted phone.
    // This overwrites any call begun with open_call() and not yet sent.
    Writer& message = messaging_.message();
    message.clear();
    encode_goodbye(message);
    replication_.send_to_accepted(message.bytes(), Delivery::Reliable);
  }
}

void NetworkLayer::attach(Runtime& runtime) {
  replication_.attach(runtime);
  runtime.add_post_update_hook([this] { post_update(); });
}

VoidResult NetworkLayer::require_security(const char* starting) const {
  // A debug build stops at the assert; a build without asserts gets the error instead, so a start
  // never goes on with a null pointer.
  const bool ready = config_.crypto && config_.trust;
  assert(ready &&
         "NetworkConfig needs crypto and trust (and this device's identity) before a start");
  if (!ready)
    return Error{std::string("cannot start ") + starting +
                 ": no cryptography backend or trusted list was installed"};
  return {};
}

// --- starting and stopping -------------------------------------------------------------------

VoidResult NetworkLayer::start_server() {
  if (mode_ == Mode::Server) return {};  // keeps serving its phones
  if (mode_ == Mode::Client)
    return Error{"cannot start the server while the client runs: stop the client first"};
  if (VoidResult secure = require_security("the server"); !secure) return secure;
  ListenSettings settings;
  settings.bind_address = config_.bind_address;
  settings.port = config_.port;
  // With the defaults this is 16 + 1024 = 1040 peers. Each part counts as at least 1, so a zero or
  // negative setting cannot make the table empty or shrink the other part.
  settings.max_peers = std::max(1, config_.max_connections) + std::max(1, config_.spare_peers);
  settings.timeouts = {config_.timeout_min_ms, config_.timeout_max_ms};
  settings.half_open = config_.half_open;
  // The mode changes only after listening has succeeded, so a taken port leaves the layer offline
  // and the start can be tried again.
  if (VoidResult listening = transport_->listen(settings); !listening) return listening;
  mode_ = Mode::Server;
  peers_.clear();
  admission_.start();
  replication_.set_serving(true);
  log_info("server started on port " + std::to_string(transport_->local_port()));
  // The scene comes last, so that code run by its load already finds a serving layer.
  change_scene(config_.connected_scene);
  return {};
}

void NetworkLayer::stop_server() {
  if (mode_ != Mode::Server) return;
  // The order matters: the goodbye and the despawns need the peers and their sessions, and close()
  // then waits for what was queued, so the peers are cleared only after it.
  say_goodbye();
  replication_.despawn_all();
  transport_->close(config_.stop_flush_timeout_s);
  peers_.clear();
  admission_.stop();
  replication_.set_serving(false);
  mode_ = Mode::Offline;
  log_info("server stopped");
  change_scene(config_.offline_scene);
}

std::uint16_t NetworkLayer::server_port() const {
  return mode_ == Mode::Server ? transport_->local_port() : 0;
}

VoidResult NetworkLayer::start_client() {
  if (mode_ != Mode::Offline)
    return Error{std::string("cannot start the client: the ") +
                 (mode_ == Mode::Server ? "server" : "client") + " already runs; stop it first"};
  if (VoidResult secure = require_security("the client"); !secure) return secure;
  ConnectSettings settings;
  settings.bind_address = config_.source_address;
  if (!split_address(address_, config_.port, settings.host, settings.port))
    return Error{"cannot connect to \"" + address_ +
                 "\": not an address; give the desktop's IPv4 address, such as 192.168.1.20, "
                 "optionally followed by :port"};
  settings.timeouts = {config_.timeout_min_ms, config_.timeout_max_ms};
  // This only begins the attempt. Its outcome arrives later, through handle_connected() or
  // handle_disconnected() during service().
  if (VoidResult connecting = transport_->connect(settings); !connecting) return connecting;
  mode_ = Mode::Client;
  connect_settings_ = settings;
  // Left over from an earlier run, these times could hold back the first resumption of this one or
  // allow retries it has not earned.
  last_resume_s_.reset();
  resume_until_s_.reset();
  client_.start(settings.host + ":" + std::to_string(settings.port));
  log_info("client started, connecting to " + client_.target());
  return {};
}

void NetworkLayer::stop_client() {
  if (mode_ != Mode::Client) return;
  // Must come before client_stopped(), which closes the transport; the flush time passed there
  // lets the goodbye arrive.
  say_goodbye();
  client_stopped(ClientStopReason::Stopped, "client stopped", LogLevel::Info,
                 config_.stop_flush_timeout_s);
}

// Every end of a client comes through here: a deliberate stop, a failure reported by the client
// side, and a reconnect that could not begin. It may return with the client still running, when
// retry_resume() has started another attempt.
void NetworkLayer::client_stopped(ClientStopReason reason, const std::string& why, LogLevel level,
                                  double flush_timeout_s) {
  if (retry_resume(reason, why)) return;
  replication_.despawn_all();
  // A failed reconnect may have closed the transport already.
  if (transport_->is_open()) transport_->close(flush_timeout_s);
  mode_ = Mode::Offline;
  client_.stopped(reason);
  log_line(level, why);
  change_scene(config_.offline_scene);
}

bool NetworkLayer::resume_client(DisconnectCause cause) {
  const double now = clock_or_monotonic(config_.clock_s);
  if (!client_.server_identity() ||
      (last_resume_s_ && now - *last_resume_s_ < config_.resume_spacing_s))
    return false;
  // Copied, because the new connection starts without a server identity. client_.resume() gets
  // this fingerprint so that only the same desktop counts as the one to come back to.
  const std::string key = client_.server_identity()->fingerprint;
  log_warning("the connection to " + client_.target() + " ended without the desktop's goodbye (" +
              (cause == DisconnectCause::Lost ? "lost" : "a disconnect, maybe forged") +
              "): connecting again at once");
  // The desktop keeps this phone's place for a while; the objects come again with the welcome.
  replication_.despawn_all();
  // The connection is already gone, so there is nothing to wait for.
  transport_->close(0.0);
  if (const VoidResult connecting = transport_->connect(connect_settings_); !connecting) {
    client_stopped(ClientStopReason::ConnectionLost,
                   "client stopped: cannot connect again: " + connecting.error().message,
                   LogLevel::Error, 0.0);
    // Still true: client_stopped() has already handled the end, and a false would make the caller
    // report the loss a second time.
    return true;
  }
  last_resume_s_ = now;
  // Set once per loss and not moved by retry_resume(), so repeated attempts cannot stretch the
  // window.
  resume_until_s_ = now + config_.resume_window_s;
  client_.resume(key);
  return true;
}

// Called first by client_stopped(). False lets that stop go on with its original reason, also when
// the new connect fails here after the old transport was closed.
bool NetworkLayer::retry_resume(ClientStopReason reason, const std::string& why) {
  // An attempt that failed at once is not repeated at once: that would spin.
  constexpr double kShortestAttempt_s = 0.25;
  const double now = clock_or_monotonic(config_.clock_s);
  // Example with a loss at 20.0 and a window of 5 s: an attempt failing at 23.1 is repeated; if
  // that one fails at 23.2, after only 0.1 s, the client stops. A failure at 25.0 or later stops
  // it too.
  if (!client_.resuming() || !is_passing(reason) || !resume_until_s_ || now >= *resume_until_s_ ||
      !last_resume_s_ || now - *last_resume_s_ < kShortestAttempt_s)
    return false;
  const std::string key = client_.resume_key();
  replication_.despawn_all();
  transport_->close(0.0);
  if (!transport_->connect(connect_settings_)) return false;
  log_info(why + "; connecting again at once, still within the desktop's wait");
  last_resume_s_ = now;
  client_.resume(key);
  return true;
}

void NetworkLayer::change_scene(const std::string& name) {
  Runtime* rt = runtime();
  // Skipping the scene that is already active keeps a server's or phone's running scene from being
  // reloaded.
  if (name.empty() || !rt || rt->active_scene() == name) return;
  rt->load_scene(name);
}

// --- frame loop ------------------------------------------------------------------------------

int NetworkLayer::service(double timeout_s) {
  if (!transport_->is_open()) {
    // Nothing to wait on: the frame loop's idle time is spent here all the same.
    if (timeout_s > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(timeout_s));
    return 0;
  }
  // Events go first, so a handshake message that arrived in this call counts before deadlines are
  // checked. The mode is read afterwards because a handler may have changed it. Deadlines pass
  // only while service() is called, even when no event came.
  const int handled = transport_->service(timeout_s, *events_);
  if (mode_ == Mode::Server) admission_.expire();
  return handled;
}

int NetworkLayer::wait_descriptor() const {
  // With no open socket there is no descriptor to wait on, which -1 stands for.
  return transport_->is_open() ? transport_->wait_descriptor() : -1;
}

void NetworkLayer::wait_sockets(std::vector<WaitSocket>& sockets) const {
  if (transport_->is_open()) transport_->wait_sockets(sockets);
}

double NetworkLayer::wake_within_s() const {
  return transport_->is_open() ? transport_->wake_within_s() : WaitSource::wake_within_s();
}

void NetworkLayer::flush() {
  if (transport_->is_open()) transport_->flush();
}

void NetworkLayer::post_update() {
  // Only the server owns object state. The flush serves both sides, so commands a client queued
  // during the frame leave at its end.
  if (mode_ == Mode::Server) replication_.send_dirty_state();
  flush();
}

// --- pairing and objects ---------------------------------------------------------------------

void NetworkLayer::open_pairing(double length_s) {
  if (mode_ == Mode::Server)
    admission_.open_pairing(length_s > 0.0 ? length_s : config_.pairing_window_s);
}

void NetworkLayer::close_pairing() {
  if (mode_ == Mode::Server) admission_.close_pairing();
}

double NetworkLayer::pairing_left_s() const {
  return mode_ == Mode::Server ? admission_.pairing_left_s() : 0.0;
}

std::vector<PairingRequest> NetworkLayer::pairing_requests() const {
  if (mode_ != Mode::Server) return {};
  return admission_.pairing_requests();
}

std::optional<PairingRequest> NetworkLayer::pairing_request() const {
  // The list is a local copy, so its first entry, the oldest request, can be moved out.
  std::vector<PairingRequest> requests = pairing_requests();
  if (requests.empty()) return std::nullopt;
  return std::move(requests.front());
}

bool NetworkLayer::accept_pairing(ConnectionId connection) {
  return mode_ == Mode::Server && admission_.accept_pairing(connection);
}

bool NetworkLayer::refuse_pairing(ConnectionId connection) {
  return mode_ == Mode::Server && admission_.refuse_pairing(connection);
}

GameObject* NetworkLayer::find_object(NetId net_id) const {
  return replication_.find_object(net_id);
}

Writer* NetworkLayer::open_call(NetworkBehaviour& sender, RemoteCallKind kind,
                                const RemoteCall& call) {
  // The returned writer is the shared one: the caller adds the arguments and calls send_call(),
  // with no other message written in between.
  return replication_.open_call(sender, kind, call);
}

void NetworkLayer::send_call(RemoteCallKind kind, const RemoteCall& call) {
  // Picks up what open_call() began, so the two must be called as a pair.
  const Writer& message = messaging_.message();
  if (kind == RemoteCallKind::Command)
    client_.send(message.bytes(), call.delivery, call.channel);
  else
    replication_.send_to_accepted(message.bytes(), call.delivery, call.channel);
}

// --- transport events ------------------------------------------------------------------------

void NetworkLayer::handle_connected(PeerId peer) {
  if (mode_ == Mode::Server)
    admission_.connected(peer);
  else if (mode_ == Mode::Client)
    client_.connected(peer);
}

void NetworkLayer::handle_disconnected(PeerId peer, DisconnectCause cause) {
  if (mode_ == Mode::Server) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // The entry leaves the table first, so nothing below can find or send to a connection that has
    // ended.
    ServerPeer state = std::move(it->second);
    peers_.erase(it);
    // Without the phone's goodbye nothing tells a loss from a disconnect that someone forged:
    // either way the phone is kept, for it to come back.
    if (state.stage == PeerStage::Accepted && state.player && config_.loss_grace_s > 0.0) {
      ++stats_.places_kept;
      admission_.keep_place(state);
      replication_.orphan(state.player);
      log_warning(peer_name(state) + " ended without the phone's goodbye (" +
                  (cause == DisconnectCause::Lost ? "lost" : "a disconnect, maybe forged") +
                  "): its place is kept for " + seconds_text(config_.loss_grace_s) +
                  " s for it to come back");
      return;
    }
    admission_.ended(peer, state);
    if (state.player) replication_.despawn(state.player);
    if (!state.said_goodbye)
      log_info("connection " + std::to_string(state.id) + " closed" +
               (cause == DisconnectCause::Lost ? " (no answer, timed out)" : ""));
  } else if (mode_ == Mode::Client) {
    // A connection that was never accepted has no place to return to, so it goes straight to the
    // client side, as does a loss that may not be resumed.
    if (client_.accepted() && resume_client(cause)) return;
    client_.disconnected(cause);
  }
}

void NetworkLayer::said_goodbye(PeerId peer, ServerPeer& state) {
  log_info("connection " + std::to_string(state.id) + " closed (its phone said goodbye)");
  state.said_goodbye = true;
  // Admission is told while the state still holds its slot and stage; they are reset only
  // afterwards.
  admission_.ended(peer, state);
  state.slot = -1;
  state.stage = PeerStage::Closing;
  const NetId player = state.player;
  // Cleared before the despawn, so the later handle_disconnected() does not despawn the same
  // player again. That call also removes the entry from peers_, which stays there as Closing until
  // then.
  state.player = 0;
  if (player) replication_.despawn(player);
  transport_->disconnect(peer);
}

void NetworkLayer::handle_received(PeerId peer, std::span<const std::uint8_t> bytes) {
  // Counts every arrival, including those dropped below.
  ++stats_.messages_received;
  ServerPeer* state = nullptr;
  PeerSession* session = nullptr;
  if (mode_ == Mode::Server) {
    auto it = peers_.find(peer);
    // Messages still on their way from a phone that is being closed are ignored without a drop
    // counter.
    if (it == peers_.end() || it->second.stage == PeerStage::Closing) return;
    state = &it->second;
    session = state->session.get();
  } else if (mode_ == Mode::Client && peer == client_.server_peer()) {
    session = client_.session();
  } else {
    return;
  }
  const std::string from = state ? peer_name(*state) : std::string("the server");
  DecodedMessage decoded = decode_message(bytes);
  Arrival arrival = Arrival::Plain;
  if (decoded.error == DecodeError::None &&
      std::holds_alternative<SealedMessage>(decoded.message)) {
    // The first decoding only showed that the message is sealed; opening works on the raw bytes.
    // It comes before the pairing check, so that a forged message is not counted as one from a
    // waiting phone.
    const std::vector<std::uint8_t>* opened = messaging_.open_sealed(session, bytes, from);
    if (!opened) return;
    if (state && state->stage == PeerStage::PendingPairing) {
      messaging_.drop(stats_.unpaired,
                      "ignored a message from " + from +
                          ": the desktop's user has not accepted its pairing request");
      return;
    }
    decoded = decode_message(*opened);
    arrival = Arrival::Sealed;
    // A sealed message holds one plain message, never another sealed one.
    if (decoded.error == DecodeError::None &&
        std::holds_alternative<SealedMessage>(decoded.message))
      decoded.error = DecodeError::BadValue;
  }
  if (decoded.error != DecodeError::None) {
    messaging_.drop(stats_.malformed, "dropped a message from " + from + ": " +
                                          std::string(decode_error_text(decoded.error)));
    return;
  }
  if (state)
    server_receive(peer, *state, decoded.message, arrival);
  else if (client_.receive(decoded.message, arrival))
    replication_.client_receive(decoded.message);
}

void NetworkLayer::server_receive(PeerId peer, ServerPeer& state, const Message& message,
                                  Arrival arrival) {
  // Admission goes first because handshake messages arrive unsealed. Whatever it does not take
  // must be sealed, or the next check drops it.
  if (admission_.screen(peer, state, message, arrival)) return;
  if (arrival != Arrival::Sealed) {
    messaging_.drop(stats_.forged, "dropped a message from " + peer_name(state) +
                                       ": it was not sealed with that connection's session key");
    return;
  }
  if (std::holds_alternative<GoodbyeMessage>(message))
    said_goodbye(peer, state);
  else if (const auto* command = std::get_if<CommandMessage>(&message))
    replication_.server_command(peer, state, *command);
  else if (const auto* rpc = std::get_if<RpcMessage>(&message))
    replication_.drop_rpc_on_server(state, *rpc);
  else
    messaging_.drop(stats_.malformed,
                    "dropped a message that only a server sends, from " + peer_name(state));
}

}  // namespace tiltaim
