// NetworkLayer: connection handling, player objects, dispatch of commands, remote calls and
// replicated state. See core/net/network.h for the rules and docs/protocol.md for the bytes.

#include <cassert>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "core/log.h"
#include "core/log_limit.h"
#include "core/monotonic_clock.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/net/network_identity.h"
#include "core/net/reader.h"
#include "core/network_behaviour.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

Runtime* runtime_or_null() {
  return Runtime::exists() ? &Runtime::current() : nullptr;
}

// Names a step of user code, "Type.step" (or just `type` without a step). This runs for every
// packet and every dirty component, so the text is only made when the step threw.
struct StepName {
  std::string_view type;
  std::string_view step;
  std::string text() const {
    std::string out(type);
    if (!step.empty()) out.append(".").append(step);
    return out;
  }
};

// Runs user code (component hooks, handlers) so that a throw is reported like any component
// step and the dispatch of the remaining network input goes on.
template <class F>
void guarded(Runtime* rt, const StepName& where, F&& f) {
  guarded_call(
      rt, [&] { return where.text(); }, std::forward<F>(f));
}

// "host" or "host:port"; false for anything else (IPv6 literals are not supported).
bool split_address(const std::string& text, std::uint16_t default_port, std::string& host,
                   std::uint16_t& port) {
  const auto colon = text.find(':');
  host = text.substr(0, colon);
  port = default_port;
  if (host.empty() || host.find_first_of(" \t\r\n") != std::string::npos) return false;
  if (colon == std::string::npos) return true;
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(digits);
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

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

NetworkLayer::NetworkLayer(std::unique_ptr<Transport> transport, NetworkConfig config)
    : transport_(std::move(transport)),
      config_(std::move(config)),
      events_(std::make_unique<Events>(*this)) {}

NetworkLayer::~NetworkLayer() {
  // The runtime may already be gone: leave the objects alone, but unhook them from this layer.
  for (auto& [net_id, spawned] : spawned_)
    if (NetworkIdentity* id = spawned.identity.get()) id->layer_ = nullptr;
  spawned_.clear();
  if (transport_ && transport_->is_open()) transport_->close(config_.stop_flush_timeout_s);
}

void NetworkLayer::attach(Runtime& runtime) {
  runtime_ = &runtime;
  runtime.add_post_update_hook([this] { post_update(); });
}

Runtime* NetworkLayer::runtime() const {
  return runtime_ ? runtime_ : runtime_or_null();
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
  settings.max_peers = std::max(1, config_.max_connections) + std::max(1, config_.spare_peers);
  settings.timeouts = {config_.timeout_min_ms, config_.timeout_max_ms};
  if (VoidResult listening = transport_->listen(settings); !listening) return listening;
  mode_ = Mode::Server;
  peers_.clear();
  pending_peer_ = 0;
  slots_.assign(static_cast<size_t>(std::max(0, config_.max_connections)), std::nullopt);
  next_expiry_check_s_ = monotonic_now_s() + kExpiryCheckInterval_s;
  log_info("server started on port " + std::to_string(transport_->local_port()));
  change_scene(config_.connected_scene);
  return {};
}

void NetworkLayer::stop_server() {
  if (mode_ != Mode::Server) return;
  despawn_all();
  transport_->close(config_.stop_flush_timeout_s);
  peers_.clear();
  pending_peer_ = 0;
  slots_.clear();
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
  if (VoidResult connecting = transport_->connect(settings); !connecting) return connecting;
  mode_ = Mode::Client;
  client_accepted_ = false;
  server_peer_ = 0;
  client_target_ = settings.host + ":" + std::to_string(settings.port);
  log_info("client started, connecting to " + client_target_);
  return {};
}

void NetworkLayer::stop_client() {
  if (mode_ != Mode::Client) return;
  client_stopped("client stopped", LogLevel::Info, config_.stop_flush_timeout_s);
}

void NetworkLayer::client_stopped(const std::string& why, LogLevel level, double flush_timeout_s) {
  despawn_all();
  if (transport_->is_open()) transport_->close(flush_timeout_s);
  mode_ = Mode::Offline;
  client_accepted_ = false;
  server_peer_ = 0;
  client_session_.reset();
  server_identity_.reset();
  client_code_.clear();
  log_line(level, why);
  change_scene(config_.offline_scene);
}

void NetworkLayer::change_scene(const std::string& name) {
  Runtime* rt = runtime();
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
  const int handled = transport_->service(timeout_s, *events_);
  if (mode_ == Mode::Server) expire_unverified();
  return handled;
}

int NetworkLayer::wait_descriptor() const {
  return transport_->is_open() ? transport_->wait_descriptor() : -1;
}

double NetworkLayer::wake_within_s() const {
  return transport_->is_open() ? transport_->wake_within_s() : WaitSource::wake_within_s();
}

void NetworkLayer::flush() {
  if (transport_->is_open()) transport_->flush();
}

void NetworkLayer::post_update() {
  if (mode_ == Mode::Server) send_dirty_state();
  flush();
}

void NetworkLayer::send_dirty_state() {
  for (auto& [net_id, spawned] : spawned_) {
    NetworkIdentity* id = spawned.identity.get();
    if (!id) continue;
    StateMessage state;
    state.net_id = net_id;
    for (size_t i = 0; i < id->behaviours_.size(); ++i) {
      NetworkBehaviour* b = id->behaviours_[i].get();
      if (!b || b->dirty_mask_ == 0) continue;
      Writer& part = parts_[i];
      part.clear();
      bool changed = false;
      guarded(runtime(), {b->type_name(), "on_serialize"},
              [&] { changed = b->on_serialize(part, StatePart::Changes); });
      b->dirty_mask_ = 0;
      if (changed) {
        state.components |= 1u << i;
        state.states[i] = part.bytes();
      }
    }
    if (state.components == 0) continue;
    message_.clear();
    encode_state(message_, state);
    send_to_accepted(message_.bytes(), Delivery::Reliable);
  }
}

// --- transport events ------------------------------------------------------------------------

void NetworkLayer::handle_connected(PeerId peer) {
  if (mode_ == Mode::Server)
    server_connected(peer);
  else if (mode_ == Mode::Client)
    client_connected(peer);
}

void NetworkLayer::handle_disconnected(PeerId peer, DisconnectCause cause) {
  if (mode_ == Mode::Server) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    Peer state = std::move(it->second);
    peers_.erase(it);
    if (peer == pending_peer_) {
      pending_peer_ = 0;
      log_info("the pairing request of " + peer_name(state) + " ended: the phone went away");
    }
    if (state.slot >= 0 && static_cast<size_t>(state.slot) < slots_.size())
      slots_[static_cast<size_t>(state.slot)].reset();
    if (state.player) despawn(state.player);
    log_info("connection " + std::to_string(state.id) + " closed" +
             (cause == DisconnectCause::Lost ? " (no answer, timed out)" : ""));
  } else if (mode_ == Mode::Client) {
    switch (cause) {
      case DisconnectCause::ConnectFailed:
        client_stopped("client stopped: could not connect to " + client_target_ +
                           ": no answer; check that the desktop runs tiltaim and that both "
                           "devices are on the same network",
                       LogLevel::Error, 0.0);
        break;
      case DisconnectCause::Lost:
        client_stopped("client stopped: the connection to " + client_target_ +
                           " was lost (no answer, timed out)",
                       LogLevel::Error, 0.0);
        break;
      case DisconnectCause::Closed:
        client_stopped("client stopped: the server at " + client_target_ + " closed the connection",
                       LogLevel::Info, 0.0);
        break;
    }
  }
}

void NetworkLayer::handle_received(PeerId peer, std::span<const std::uint8_t> bytes) {
  ++stats_.messages_received;
  Peer* state = nullptr;
  if (mode_ == Mode::Server) {
    auto it = peers_.find(peer);
    if (it == peers_.end() || it->second.stage == PeerStage::Closing) return;
    state = &it->second;
  } else if (mode_ != Mode::Client || peer != server_peer_) {
    return;
  }
  const std::string from = state ? peer_name(*state) : std::string("the server");
  DecodedMessage decoded = decode_message(bytes);
  Arrival arrival = Arrival::Plain;
  if (decoded.error == DecodeError::None &&
      std::holds_alternative<SealedMessage>(decoded.message)) {
    if (!open_sealed(session_of(peer), bytes, from)) return;
    if (state && state->stage == PeerStage::PendingPairing) {
      drop(stats_.unpaired, "ignored a message from " + from +
                                ": the desktop's user has not accepted its pairing request");
      return;
    }
    decoded = decode_message(opened_);
    arrival = Arrival::Sealed;
    // A sealed message holds one plain message, never another sealed one.
    if (decoded.error == DecodeError::None &&
        std::holds_alternative<SealedMessage>(decoded.message))
      decoded.error = DecodeError::BadValue;
  }
  if (decoded.error != DecodeError::None) {
    drop(stats_.malformed,
         "dropped a message from " + from + ": " + std::string(decode_error_text(decoded.error)));
    return;
  }
  if (state)
    server_receive(peer, *state, decoded.message, arrival);
  else
    client_receive(decoded.message, arrival);
}

// --- server side -----------------------------------------------------------------------------

std::string NetworkLayer::peer_name(const Peer& state) const {
  return "connection " + std::to_string(state.id) + " from " + state.address;
}

void NetworkLayer::server_receive(PeerId peer, Peer& state, const Message& message,
                                  Arrival arrival) {
  if (const auto* hello = std::get_if<HelloMessage>(&message)) {
    if (state.stage == PeerStage::AwaitingHello && arrival == Arrival::Plain)
      server_hello(peer, state, *hello);
    else
      drop(stats_.malformed, "dropped a second hello from " + peer_name(state));
    return;
  }
  if (const auto* finish = std::get_if<HandshakeFinishMessage>(&message)) {
    if (state.stage == PeerStage::AwaitingFinish && arrival == Arrival::Plain)
      server_finish(peer, state, *finish);
    else
      drop(stats_.malformed,
           "dropped a handshake message that " + peer_name(state) + " sent out of turn");
    return;
  }
  if (state.stage != PeerStage::Accepted) {
    drop(stats_.unpaired,
         "dropped a message that " + peer_name(state) + " sent before its handshake ended");
    return;
  }
  if (arrival != Arrival::Sealed) {
    drop(stats_.forged, "dropped a message from " + peer_name(state) +
                            ": it was not sealed with that connection's session key");
    return;
  }
  if (const auto* command = std::get_if<CommandMessage>(&message)) {
    server_command(peer, state, *command);
    return;
  }
  if (const auto* rpc = std::get_if<RpcMessage>(&message)) {
    if (const RemoteCall* call = resolve_call(*rpc, RemoteCallKind::Rpc).call)
      drop(stats_.wrong_role, "RPC " + call->name + " called on server.", LogLevel::Error);
    else
      drop(stats_.unknown_target, "dropped a remote call from " + peer_name(state) +
                                      " for an object, component or call that does not exist");
    return;
  }
  drop(stats_.malformed, "dropped a message that only a server sends, from " + peer_name(state));
}

void NetworkLayer::admit(PeerId peer, Peer& state) {
  int slot = -1;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i]) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0) {
    log_warning("refused " + peer_name(state) + ": all " + std::to_string(slots_.size()) +
                " connection slots are taken");
    refuse(peer, state, RefuseReason::ServerFull);
    return;
  }
  state.stage = PeerStage::Accepted;
  state.slot = slot;
  log_info("connection " + std::to_string(state.id) + " is the trusted phone \"" +
           state.session->peer().name + "\" (" +
           short_fingerprint(state.session->peer().fingerprint) + ")");
  message_.clear();
  encode_welcome(message_, {config_.protocol_version, state.id});
  send_to(peer, message_.bytes(), Delivery::Reliable);

  // The newcomer first learns every object that exists, then its own.
  for (auto& [net_id, spawned] : spawned_) {
    if (!spawned.identity) continue;
    message_.clear();
    encode_full_state(message_, spawned, IsLocalPlayer::No);
    send_to(peer, message_.bytes(), Delivery::Reliable);
  }

  const NetId net_id = next_net_id_++;
  GameObject* player = build_object(net_id, SpawnSide::Server, state.id, IsLocalPlayer::No);
  state.player = player ? net_id : 0;
  slots_[static_cast<size_t>(slot)] = NetworkConnection{state.id, state.address, Ref(player)};
  if (!player) return;
  Spawned& spawned = spawned_[net_id];
  spawned.owner_peer = peer;
  for (auto& b : spawned.identity->behaviours_)
    if (NetworkBehaviour* nb = b.get())
      guarded(runtime(), {nb->type_name(), "on_start_server"}, [&] { nb->on_start_server(); });
  if (!spawned.identity) return;  // a hook destroyed it
  message_.clear();
  encode_full_state(message_, spawned, IsLocalPlayer::No);
  for (auto& [other, other_state] : peers_) {
    if (other_state.stage != PeerStage::Accepted) continue;
    const bool owner = other == peer;
    if (owner) message_.patch_u8(kSpawnFlagsOffset, 1);
    send_to(other, message_.bytes(), Delivery::Reliable);
    if (owner) message_.patch_u8(kSpawnFlagsOffset, 0);
  }
}

void NetworkLayer::refuse(PeerId peer, Peer& state, RefuseReason reason) {
  message_.clear();
  encode_refuse(message_, {reason, config_.protocol_version,
                           static_cast<std::uint32_t>(std::max(0, config_.max_connections))});
  // Sealed once the session exists, so that nobody else can refuse a phone in the desktop's name.
  if (state.session && state.session->established())
    send_to(peer, message_.bytes(), Delivery::Reliable);
  else
    send_plain(peer, message_.bytes());
  state.stage = PeerStage::Closing;
  transport_->disconnect(peer);  // after the refusal is delivered
}

void NetworkLayer::server_command(PeerId peer, Peer& state, const CommandMessage& command) {
  const ResolvedCall resolved = resolve_call(command, RemoteCallKind::Command);
  const RemoteCall* call = resolved.call;
  if (!call) {
    drop(stats_.unknown_target, "dropped a command from " + peer_name(state) +
                                    " for an object, component or command that does not exist");
    return;
  }
  if (resolved.spawned->owner_peer != peer) {
    drop(stats_.refused, "refused command " + call->name + " from " + peer_name(state) +
                             ": object " + std::to_string(command.net_id) +
                             " belongs to another connection");
    return;
  }
  Reader args(command.args);
  bool decoded = true;
  guarded(runtime(), {resolved.behaviour->type_name(), call->name},
          [&] { decoded = call->invoke(*resolved.behaviour, args); });
  if (!decoded)
    drop(stats_.malformed, "dropped command " + call->name + " from " + peer_name(state) +
                               ": its arguments did not decode");
}

// --- client side -----------------------------------------------------------------------------

void NetworkLayer::client_receive(const Message& message, Arrival arrival) {
  const bool established = client_session_ && client_session_->established();
  // Before the session exists only the handshake and a refusal come unsealed; after it,
  // everything comes sealed.
  if ((arrival == Arrival::Sealed) != established) {
    if (established)
      drop(stats_.forged,
           "dropped a message from the server: it was not sealed with this connection's key");
    else
      drop(stats_.malformed, "dropped a message that the server sent before its handshake");
    return;
  }
  if (!client_accepted_ && !established) {
    // The pairing code and the welcome only mean something once the server has proved its key:
    // unsealed, they would name a server this client has not met.
    if (const auto* reply = std::get_if<HandshakeReplyMessage>(&message);
        reply && !server_identity_)
      client_reply(*reply);
    else if (const auto* refusal = std::get_if<RefuseMessage>(&message))
      client_refused(*refusal);
    else
      drop(stats_.malformed, "dropped a message that the server sent before its handshake");
    return;
  }
  if (!client_accepted_) {
    if (std::holds_alternative<HandshakeReplyMessage>(message)) {
      drop(stats_.malformed, "dropped a second handshake message from the server");
    } else if (const auto* code = std::get_if<PairingCodeMessage>(&message)) {
      client_pairing_code(*code);
    } else if (std::holds_alternative<WelcomeMessage>(message)) {
      client_welcome();
    } else if (const auto* refusal = std::get_if<RefuseMessage>(&message)) {
      client_refused(*refusal);
    } else {
      drop(stats_.malformed, "dropped a message the server sent before accepting this client");
    }
    return;
  }
  if (const auto* spawn = std::get_if<SpawnMessage>(&message)) {
    client_spawn(*spawn);
  } else if (const auto* refusal = std::get_if<RefuseMessage>(&message)) {
    client_refused(*refusal);
  } else if (const auto* despawn_message = std::get_if<DespawnMessage>(&message)) {
    if (spawned_.count(despawn_message->net_id))
      despawn(despawn_message->net_id);
    else
      drop(stats_.unknown_target, "the server removed object " +
                                      std::to_string(despawn_message->net_id) +
                                      ", which this client does not have");
  } else if (const auto* state = std::get_if<StateMessage>(&message)) {
    client_state(*state);
  } else if (const auto* rpc = std::get_if<RpcMessage>(&message)) {
    client_rpc(*rpc);
  } else if (const auto* command = std::get_if<CommandMessage>(&message)) {
    if (const RemoteCall* call = resolve_call(*command, RemoteCallKind::Command).call)
      drop(stats_.wrong_role, "Command " + call->name + " called on client.", LogLevel::Error);
    else
      drop(stats_.unknown_target,
           "dropped a command from the server for an object, component or call that does not "
           "exist");
  } else {
    drop(stats_.malformed, "dropped a message from the server that only a client sends");
  }
}

void NetworkLayer::client_spawn(const SpawnMessage& spawn) {
  if (spawned_.count(spawn.net_id)) {
    drop(stats_.malformed,
         "dropped a second spawn of object " + std::to_string(spawn.net_id) + " from the server");
    return;
  }
  GameObject* object = build_object(spawn.net_id, SpawnSide::Client, 0,
                                    spawn.local_player ? IsLocalPlayer::Yes : IsLocalPlayer::No);
  if (!object) return;
  NetworkIdentity* id = spawned_.at(spawn.net_id).identity.get();
  if (id->behaviours_.size() != spawn.component_count) {
    drop(stats_.malformed, "object " + std::to_string(spawn.net_id) + " from the server has " +
                               std::to_string(spawn.component_count) +
                               " networked components, this client's player template builds " +
                               std::to_string(id->behaviours_.size()) +
                               "; install the same version of tiltaim on both devices");
    despawn(spawn.net_id);
    return;
  }
  for (size_t i = 0; i < id->behaviours_.size(); ++i) {
    NetworkBehaviour* b = id->behaviours_[i].get();
    if (!b) continue;
    Reader reader(spawn.states[i]);
    guarded(runtime(), {b->type_name(), "on_deserialize"},
            [&] { b->on_deserialize(reader, StatePart::Full); });
    if (!reader.ok() || !reader.at_end())
      drop(stats_.malformed, "the full state of " + b->description() + " did not decode");
  }
  // Hooks may destroy the object or stop the client; look again before each step.
  const Ref<NetworkIdentity> identity(id);
  for (size_t i = 0; identity && i < identity->behaviours_.size(); ++i)
    if (NetworkBehaviour* b = identity->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_start_client"}, [&] { b->on_start_client(); });
  if (!spawn.local_player) return;
  for (size_t i = 0; identity && i < identity->behaviours_.size(); ++i)
    if (NetworkBehaviour* b = identity->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_start_local_player"},
              [&] { b->on_start_local_player(); });
  if (identity) local_player_started.raise(&identity->game_object());
}

void NetworkLayer::client_state(const StateMessage& state) {
  auto it = spawned_.find(state.net_id);
  NetworkIdentity* id = it == spawned_.end() ? nullptr : it->second.identity.get();
  if (!id) {
    drop(stats_.unknown_target, "dropped state for object " + std::to_string(state.net_id) +
                                    ", which this client does not have");
    return;
  }
  for (size_t i = 0; i < kMaxNetworkedComponents; ++i) {
    if (((state.components >> i) & 1u) && (i >= id->behaviours_.size() || !id->behaviours_[i])) {
      drop(stats_.malformed, "dropped state for object " + std::to_string(state.net_id) +
                                 ": it names a component the object does not have");
      return;
    }
  }
  const Ref<NetworkIdentity> identity(id);
  for (size_t i = 0; i < kMaxNetworkedComponents && identity; ++i) {
    if (!((state.components >> i) & 1u)) continue;
    NetworkBehaviour* b = identity->behaviours_[i].get();
    if (!b) continue;
    Reader reader(state.states[i]);
    guarded(runtime(), {b->type_name(), "on_deserialize"},
            [&] { b->on_deserialize(reader, StatePart::Changes); });
    if (!reader.ok() || !reader.at_end())
      drop(stats_.malformed, "the state update of " + b->description() + " did not decode");
  }
}

void NetworkLayer::client_rpc(const RpcMessage& rpc) {
  const ResolvedCall resolved = resolve_call(rpc, RemoteCallKind::Rpc);
  const RemoteCall* call = resolved.call;
  if (!call) {
    drop(stats_.unknown_target,
         "dropped a remote call from the server for an object, component or call that does not "
         "exist");
    return;
  }
  Reader args(rpc.args);
  bool decoded = true;
  guarded(runtime(), {resolved.behaviour->type_name(), call->name},
          [&] { decoded = call->invoke(*resolved.behaviour, args); });
  if (!decoded)
    drop(stats_.malformed,
         "dropped remote call " + call->name + " from the server: its arguments did not decode");
}

// --- objects ---------------------------------------------------------------------------------

GameObject* NetworkLayer::build_object(NetId net_id, SpawnSide side, ConnectionId owner,
                                       IsLocalPlayer local_player) {
  Runtime* rt = runtime();
  if (!rt) {
    log_error("the networking layer cannot build player objects without a runtime");
    return nullptr;
  }
  GameObject* object = nullptr;
  {
    Runtime::BuildBatch batch(*rt);
    object = &rt->create_object("Player " + std::to_string(net_id));
    rt->dont_destroy_on_load(*object);
    auto& id = object->add_component<NetworkIdentity>();
    id.layer_ = this;
    id.net_id_ = net_id;
    id.side_ = side;
    id.owner_ = owner;
    id.local_player_ = local_player == IsLocalPlayer::Yes;
    if (config_.player_template)
      guarded(rt, {"player template", {}}, [&] { config_.player_template(*object); });
    std::vector<NetworkBehaviour*> found;
    object->get_components_in_children(found, IncludeInactive::Yes);
    if (found.size() > kMaxNetworkedComponents)
      log_error("the player template adds " + std::to_string(found.size()) +
                " networked components; only the first " + std::to_string(kMaxNetworkedComponents) +
                " are networked");
    for (size_t i = 0; i < found.size() && i < kMaxNetworkedComponents; ++i) {
      found[i]->identity_ = Ref<NetworkIdentity>(&id);
      found[i]->component_index_ = static_cast<std::uint8_t>(i);
      id.behaviours_.push_back(Ref<NetworkBehaviour>(found[i]));
    }
    spawned_[net_id] = Spawned{Ref<NetworkIdentity>(&id), 0};
  }  // the batch closes: the components wake, with every network field set
  return spawned_.count(net_id) ? object : nullptr;
}

void NetworkLayer::encode_full_state(Writer& out, const Spawned& spawned,
                                     IsLocalPlayer local_player) {
  NetworkIdentity* id = spawned.identity.get();
  SpawnMessage spawn;
  spawn.net_id = id->net_id_;
  spawn.local_player = local_player == IsLocalPlayer::Yes;
  spawn.component_count = static_cast<std::uint32_t>(id->behaviours_.size());
  for (size_t i = 0; i < id->behaviours_.size(); ++i) {
    parts_[i].clear();
    if (NetworkBehaviour* b = id->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_serialize"},
              [&] { (void)b->on_serialize(parts_[i], StatePart::Full); });
    spawn.states[i] = parts_[i].bytes();
  }
  encode_spawn(out, spawn);
}

void NetworkLayer::send_despawn(NetId net_id) {
  message_.clear();
  encode_despawn(message_, {net_id});
  send_to_accepted(message_.bytes(), Delivery::Reliable);
}

void NetworkLayer::despawn(NetId net_id) {
  auto it = spawned_.find(net_id);
  if (it == spawned_.end()) return;
  const Ref<NetworkIdentity> identity = it->second.identity;
  spawned_.erase(it);
  if (mode_ == Mode::Server) send_despawn(net_id);
  if (NetworkIdentity* id = identity.get()) {
    id->layer_ = nullptr;
    // Deferred: the caller may be a step of a component on that very object.
    if (Runtime* rt = runtime()) rt->destroy(id->game_object());
  }
}

void NetworkLayer::despawn_all() {
  Runtime* rt = runtime();
  for (auto& [net_id, spawned] : spawned_) {
    if (NetworkIdentity* id = spawned.identity.get()) {
      id->layer_ = nullptr;
      if (rt) rt->destroy(id->game_object());
    }
  }
  spawned_.clear();
}

void NetworkLayer::forget_identity(NetworkIdentity& identity) {
  auto it = spawned_.find(identity.net_id_);
  if (it == spawned_.end() || it->second.identity.get() != &identity) return;
  spawned_.erase(it);
  identity.layer_ = nullptr;
  if (mode_ != Mode::Server) return;
  send_despawn(identity.net_id_);
  for (auto& [peer, state] : peers_)
    if (state.player == identity.net_id_) state.player = 0;
}

GameObject* NetworkLayer::find_object(NetId net_id) const {
  auto it = spawned_.find(net_id);
  if (it == spawned_.end()) return nullptr;
  NetworkIdentity* id = it->second.identity.get();
  return id ? &id->game_object() : nullptr;
}

NetworkLayer::ResolvedCall NetworkLayer::resolve_call(const CallMessage& call,
                                                      RemoteCallKind kind) const {
  auto it = spawned_.find(call.net_id);
  if (it == spawned_.end()) return {};
  NetworkIdentity* id = it->second.identity.get();
  if (!id || call.component >= id->behaviours_.size()) return {};
  NetworkBehaviour* b = id->behaviours_[call.component].get();
  if (!b) return {};
  const RemoteCall* found = b->remote_calls().find(kind, call.call);
  if (!found) return {};
  return {&it->second, b, found};
}

// --- sending ---------------------------------------------------------------------------------

Writer* NetworkLayer::open_call(NetworkBehaviour& sender, RemoteCallKind kind,
                                const RemoteCall& call) {
  message_.clear();
  begin_call(message_, kind == RemoteCallKind::Command ? MessageType::Command : MessageType::Rpc,
             sender.net_id(), sender.component_index_, call.id);
  return &message_;
}

void NetworkLayer::send_call(RemoteCallKind kind, const RemoteCall& call) {
  if (kind == RemoteCallKind::Command)
    send_to(server_peer_, message_.bytes(), call.delivery, call.channel);
  else
    send_to_accepted(message_.bytes(), call.delivery, call.channel);
}

void NetworkLayer::send_to(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
                           std::uint8_t channel) {
  PeerSession* session = session_of(peer);
  SealedChannel* sealed = session ? session->channel() : nullptr;
  assert(sealed && "NetworkLayer::send_to before the peer's handshake ended: use send_plain");
  if (!sealed) return;
  if (!sealed->seal(bytes, sealed_)) {
    log_error("closing the connection to " + transport_->peer_address(peer) +
              ": it has sent as many messages as one session may; it reconnects with a new one");
    transport_->disconnect(peer);
    return;
  }
  if (transport_->send(peer, sealed_.bytes(), delivery, channel)) ++stats_.messages_sent;
}

void NetworkLayer::send_plain(PeerId peer, std::span<const std::uint8_t> bytes) {
  if (transport_->send(peer, bytes, Delivery::Reliable, 0)) ++stats_.messages_sent;
}

void NetworkLayer::send_to_accepted(std::span<const std::uint8_t> bytes, Delivery delivery,
                                    std::uint8_t channel) {
  for (auto& [peer, state] : peers_)
    if (state.stage == PeerStage::Accepted) send_to(peer, bytes, delivery, channel);
}

void NetworkLayer::drop(std::uint64_t& counter, const std::string& text, LogLevel level) {
  ++counter;
  if (!is_logged_occurrence(counter)) return;
  const std::string line =
      counter == 1 ? text : text + " (" + std::to_string(counter) + " dropped for this reason)";
  log_line(level, line);
}

}  // namespace tiltaim
