/*
 * Keeps a registry, spawned_, of the networked player objects by id, and mirrors it from the
 * server to its clients. On the server, spawn_player builds and announces an object,
 * server_command runs its owner's calls and send_dirty_state sends what changed; on a client,
 * client_receive applies such messages to the local copies. Both sides build through build_object,
 * whose component indices are the addresses in states and calls, so the player template must add
 * the same networked components in the same order on both. Outgoing messages share one writer from
 * messaging_, cleared before each use, and component state is gathered in parts_.
 */
#include "core/net/object_replication.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/net/network_config.h"
#include "core/net/reader.h"
#include "core/network_behaviour.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

// Names a step of user code, "Type.step" (or just `type` without a step). This runs for every
// packet and every dirty component, so the text is only made when the step threw.
struct StepName {
  // Views only: the strings must live until guarded returns, because text() is called from inside
  // it.
  std::string_view type;
  std::string_view step;
  // A type "Gun" with the step "on_serialize" gives "Gun.on_serialize"; an empty step leaves out
  // the dot as well.
  std::string text() const {
    std::string out(type);
    if (!step.empty()) out.append(".").append(step);
    return out;
  }
};

// A throw from `f` ends here and does not reach the caller, so a result has to come out through a
// captured variable. Give that variable its value beforehand: it keeps it when `f` throws before
// assigning.
template <class F>
void guarded(Runtime* rt, const StepName& where, F&& f) {
  guarded_call(
      rt, [&] { return where.text(); }, std::forward<F>(f));
}

}  // namespace

ObjectReplication::ObjectReplication(NetworkLayer& layer, const NetworkConfig& config,
                                     PeerMessaging& messaging, ServerPeers& peers,
                                     Event<GameObject*>& local_player_started)
    : layer_(layer),
      config_(config),
      messaging_(messaging),
      peers_(peers),
      local_player_started_(local_player_started) {}

// May be null, when nothing was attached and no current runtime exists; callers that build or
// destroy objects check for that.
Runtime* ObjectReplication::runtime() const {
  if (runtime_) return runtime_;
  return Runtime::exists() ? &Runtime::current() : nullptr;
}

// --- server ----------------------------------------------------------------------------------

void ObjectReplication::send_existing(PeerId peer, ServerPeer& state) {
  Writer& message = messaging_.message();
  for (auto& [net_id, spawned] : spawned_) {
    // The entry can outlast its object; encode_full_state dereferences the identity, so dead
    // entries are skipped before it is called.
    if (!spawned.identity) continue;
    message.clear();
    encode_full_state(message, spawned, IsLocalPlayer::No);
    messaging_.send_sealed(peer, state.session.get(), message.bytes(), Delivery::Reliable);
  }
}

// The on_start_server hooks run before the state is encoded, so whatever they set is already in
// the first spawn message that clients get.
GameObject* ObjectReplication::spawn_player(PeerId peer, ServerPeer& state) {
  // The id is used up even when the build fails, so a later object does not get it again. Counting
  // starts at 1, which leaves 0 free to mean "no player" in state.player.
  const NetId net_id = next_net_id_++;
  GameObject* player = build_object(net_id, SpawnSide::Server, state.id, IsLocalPlayer::No);
  state.player = player ? net_id : 0;
  if (!player) return nullptr;
  Spawned& spawned = spawned_[net_id];
  // build_object registers the object with owner_peer 0, and server_command runs a command only
  // when owner_peer equals its sender, so the new owner can command the object from here on.
  spawned.owner_peer = peer;
  for (auto& b : spawned.identity->behaviours_)
    if (NetworkBehaviour* nb = b.get())
      guarded(runtime(), {nb->type_name(), "on_start_server"}, [&] { nb->on_start_server(); });
  if (!spawned.identity) return nullptr;  // a hook destroyed it
  Writer& message = messaging_.message();
  message.clear();
  // Encoded once for all recipients, so on_serialize runs once per component however many clients
  // are connected. Only the local-player flag differs between the copies.
  encode_full_state(message, spawned, IsLocalPlayer::No);
  for (auto& [other, other_state] : peers_) {
    if (other_state.stage != PeerStage::Accepted) continue;
    const bool owner = other == peer;
    // The flag is patched to 1 for the owner's copy and back to 0 right after sending. Without the
    // second patch, each client later in the loop would take the object for its own player too.
    if (owner) message.patch_u8(kSpawnFlagsOffset, 1);
    messaging_.send_sealed(other, other_state.session.get(), message.bytes(), Delivery::Reliable);
    if (owner) message.patch_u8(kSpawnFlagsOffset, 0);
  }
  return player;
}

// Clearing owner_peer is what takes the object from its old connection: server_command then
// refuses that peer's commands. The registry entry stays, which lets resume_player find the object
// by its id later.
void ObjectReplication::orphan(NetId net_id) {
  auto it = spawned_.find(net_id);
  if (it == spawned_.end() || !it->second.identity) return;
  it->second.owner_peer = 0;
  // A copy of the reference, tested again before each step: an on_owner_lost hook may destroy the
  // object, and the loop then ends. Indexing instead of iterators also reads the list anew each
  // time.
  const Ref<NetworkIdentity> identity = it->second.identity;
  for (size_t i = 0; identity && i < identity->behaviours_.size(); ++i)
    if (NetworkBehaviour* b = identity->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_owner_lost"}, [&] { b->on_owner_lost(); });
}

GameObject* ObjectReplication::resume_player(PeerId peer, ServerPeer& state, NetId net_id) {
  auto found = spawned_.find(net_id);
  if (found == spawned_.end() || !found->second.identity) return nullptr;
  // Two owners are kept: owner_peer is what commands are checked against, owner_ is the connection
  // id that the identity itself holds. Both move to the new connection before any state is
  // encoded.
  found->second.owner_peer = peer;
  found->second.identity->owner_ = state.id;
  state.player = net_id;
  Writer& message = messaging_.message();
  for (auto& [id, spawned] : spawned_) {
    if (!spawned.identity) continue;
    message.clear();
    // Only the returning peer is sent these spawns; the other clients already have the objects.
    // Exactly one id can equal net_id, so one copy at most is marked as the local player.
    encode_full_state(message, spawned, id == net_id ? IsLocalPlayer::Yes : IsLocalPlayer::No);
    messaging_.send_sealed(peer, state.session.get(), message.bytes(), Delivery::Reliable);
  }
  return &found->second.identity->game_object();
}

// Checks run from cheap to costly: the target must exist, then the sender must own it, and only
// then are the arguments decoded and the handler run. Each refusal counts in its own statistic.
void ObjectReplication::server_command(PeerId peer, const ServerPeer& state,
                                       const CommandMessage& command) {
  const ResolvedCall resolved = resolve_call(command, RemoteCallKind::Command);
  const RemoteCall* call = resolved.call;
  NetworkStats& stats = messaging_.stats();
  if (!call) {
    messaging_.drop(stats.unknown_target,
                    "dropped a command from " + peer_name(state) +
                        " for an object, component or command that does not exist");
    return;
  }
  if (resolved.spawned->owner_peer != peer) {
    messaging_.drop(stats.refused, "refused command " + call->name + " from " + peer_name(state) +
                                       ": object " + std::to_string(command.net_id) +
                                       " belongs to another connection");
    return;
  }
  Reader args(command.args);
  // Starts as true so that a handler that throws is reported by guarded alone; only a false
  // returned by invoke counts as malformed arguments.
  bool decoded = true;
  guarded(runtime(), {resolved.behaviour->type_name(), call->name},
          [&] { decoded = call->invoke(*resolved.behaviour, args); });
  if (!decoded)
    messaging_.drop(stats.malformed, "dropped command " + call->name + " from " + peer_name(state) +
                                         ": its arguments did not decode");
}

// The call is looked up only to choose the counter: a declared RPC means that the client used it
// in the wrong role, anything else names an unknown target.
void ObjectReplication::drop_rpc_on_server(const ServerPeer& state, const RpcMessage& rpc) {
  NetworkStats& stats = messaging_.stats();
  if (const RemoteCall* call = resolve_call(rpc, RemoteCallKind::Rpc).call)
    messaging_.drop(stats.wrong_role, "RPC " + call->name + " called on server.", LogLevel::Error);
  else
    messaging_.drop(stats.unknown_target,
                    "dropped a remote call from " + peer_name(state) +
                        " for an object, component or call that does not exist");
}

// Gathers the changed components of one object into one message, so an object costs at most one
// state message per call, and none when nothing changed.
void ObjectReplication::send_dirty_state() {
  for (auto& [net_id, spawned] : spawned_) {
    NetworkIdentity* id = spawned.identity.get();
    if (!id) continue;
    StateMessage state;
    state.net_id = net_id;
    for (size_t i = 0; i < id->behaviours_.size(); ++i) {
      NetworkBehaviour* b = id->behaviours_[i].get();
      if (!b || b->dirty_mask_ == 0) continue;
      // Each component index has its own writer, so the bytes of earlier components stay intact
      // while later ones serialize, until encode_state has put them all in the message.
      Writer& part = parts_[i];
      part.clear();
      bool changed = false;
      guarded(runtime(), {b->type_name(), "on_serialize"},
              [&] { changed = b->on_serialize(part, StatePart::Changes); });
      // Cleared after on_serialize, so the bits are still set while the hook runs. They are
      // cleared also when it reports no change, or the component would be serialized again on each
      // call.
      b->dirty_mask_ = 0;
      if (changed) {
        // Bit i stands for component i: changes in components 0 and 2 give 1 | 4 = 5, and
        // client_state reads the same bits back by shifting. The shift is done in unsigned int, so
        // kMaxNetworkedComponents must not exceed its width.
        state.components |= 1u << i;
        state.states[i] = part.bytes();
      }
    }
    if (state.components == 0) continue;
    Writer& message = messaging_.message();
    message.clear();
    encode_state(message, state);
    send_to_accepted(message.bytes(), Delivery::Reliable);
  }
}

void ObjectReplication::send_to_accepted(std::span<const std::uint8_t> bytes, Delivery delivery,
                                         std::uint8_t channel) {
  // The plain bytes are shared, but each connection has its own session, so the message is sealed
  // anew for each recipient. Connections still in an earlier stage get nothing.
  for (auto& [peer, state] : peers_)
    if (state.stage == PeerStage::Accepted)
      messaging_.send_sealed(peer, state.session.get(), bytes, delivery, channel);
}

// --- client ----------------------------------------------------------------------------------

void ObjectReplication::client_receive(const Message& message) {
  NetworkStats& stats = messaging_.stats();
  if (const auto* spawn = std::get_if<SpawnMessage>(&message)) {
    client_spawn(*spawn);
  } else if (const auto* despawn_message = std::get_if<DespawnMessage>(&message)) {
    // Checked here because despawn ignores an unknown id silently, and the mismatch should be
    // counted.
    if (spawned_.count(despawn_message->net_id))
      despawn(despawn_message->net_id);
    else
      messaging_.drop(stats.unknown_target, "the server removed object " +
                                                std::to_string(despawn_message->net_id) +
                                                ", which this client does not have");
  } else if (const auto* state = std::get_if<StateMessage>(&message)) {
    client_state(*state);
  } else if (const auto* rpc = std::get_if<RpcMessage>(&message)) {
    client_rpc(*rpc);
  } else if (const auto* command = std::get_if<CommandMessage>(&message)) {
    // Commands go from client to server only, so this one is never run. As in drop_rpc_on_server,
    // the lookup just tells a wrong role from an unknown target.
    if (const RemoteCall* call = resolve_call(*command, RemoteCallKind::Command).call)
      messaging_.drop(stats.wrong_role, "Command " + call->name + " called on client.",
                      LogLevel::Error);
    else
      messaging_.drop(stats.unknown_target,
                      "dropped a command from the server for an object, component or call that "
                      "does not exist");
  } else {
    messaging_.drop(stats.malformed, "dropped a message from the server that only a client sends");
  }
}

// Order matters: build the object, compare the component counts, apply the full state, then run
// on_start_client on all components and, for the local player, on_start_local_player on all of
// them. The start hooks therefore see the server's state.
void ObjectReplication::client_spawn(const SpawnMessage& spawn) {
  NetworkStats& stats = messaging_.stats();
  // build_object overwrites the registry entry of its id, so without this check a repeated spawn
  // would leave the first object alive but unreachable by id.
  if (spawned_.count(spawn.net_id)) {
    messaging_.drop(stats.malformed, "dropped a second spawn of object " +
                                         std::to_string(spawn.net_id) + " from the server");
    return;
  }
  GameObject* object = build_object(spawn.net_id, SpawnSide::Client, 0,
                                    spawn.local_player ? IsLocalPlayer::Yes : IsLocalPlayer::No);
  if (!object) return;
  // at() finds the entry: build_object returns null when waking the components removed it again.
  NetworkIdentity* id = spawned_.at(spawn.net_id).identity.get();
  // States and calls address components by index, so with differing counts the bytes could reach
  // the wrong component. The object is removed before any state is applied to it.
  if (id->behaviours_.size() != spawn.component_count) {
    messaging_.drop(stats.malformed,
                    "object " + std::to_string(spawn.net_id) + " from the server has " +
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
    // The component must read exactly its own bytes: bytes left over show a format mismatch as
    // much as running out does. Only this component is counted as failed; the others have readers
    // of their own.
    if (!reader.ok() || !reader.at_end())
      messaging_.drop(stats.malformed, "the full state of " + b->description() + " did not decode");
  }
  // Hooks may destroy the object or stop the client; look again before each step.
  const Ref<NetworkIdentity> identity(id);
  for (size_t i = 0; identity && i < identity->behaviours_.size(); ++i)
    if (NetworkBehaviour* b = identity->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_start_client"}, [&] { b->on_start_client(); });
  if (!spawn.local_player) return;
  // A second pass, not part of the first: every on_start_client step comes before the first
  // on_start_local_player, so the latter may rely on its sibling components having started.
  for (size_t i = 0; identity && i < identity->behaviours_.size(); ++i)
    if (NetworkBehaviour* b = identity->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_start_local_player"},
              [&] { b->on_start_local_player(); });
  if (identity) local_player_started_.raise(&identity->game_object());
}

void ObjectReplication::client_state(const StateMessage& state) {
  NetworkStats& stats = messaging_.stats();
  auto it = spawned_.find(state.net_id);
  NetworkIdentity* id = it == spawned_.end() ? nullptr : it->second.identity.get();
  if (!id) {
    messaging_.drop(stats.unknown_target, "dropped state for object " +
                                              std::to_string(state.net_id) +
                                              ", which this client does not have");
    return;
  }
  // The whole mask is checked before anything is applied, so a message naming one bad component
  // changes nothing. With 2 components, a mask of 5 (bits 0 and 2) is dropped, although component
  // 0 exists.
  for (size_t i = 0; i < kMaxNetworkedComponents; ++i) {
    if (((state.components >> i) & 1u) && (i >= id->behaviours_.size() || !id->behaviours_[i])) {
      messaging_.drop(stats.malformed, "dropped state for object " + std::to_string(state.net_id) +
                                           ": it names a component the object does not have");
      return;
    }
  }
  const Ref<NetworkIdentity> identity(id);
  for (size_t i = 0; i < kMaxNetworkedComponents && identity; ++i) {
    if (!((state.components >> i) & 1u)) continue;
    NetworkBehaviour* b = identity->behaviours_[i].get();
    // The check above saw this component alive, but an on_deserialize of an earlier one may have
    // destroyed it since.
    if (!b) continue;
    Reader reader(state.states[i]);
    guarded(runtime(), {b->type_name(), "on_deserialize"},
            [&] { b->on_deserialize(reader, StatePart::Changes); });
    if (!reader.ok() || !reader.at_end())
      messaging_.drop(stats.malformed,
                      "the state update of " + b->description() + " did not decode");
  }
}

// Unlike server_command there is no owner check: the server may call any object, whoever owns it.
void ObjectReplication::client_rpc(const RpcMessage& rpc) {
  NetworkStats& stats = messaging_.stats();
  const ResolvedCall resolved = resolve_call(rpc, RemoteCallKind::Rpc);
  const RemoteCall* call = resolved.call;
  if (!call) {
    messaging_.drop(stats.unknown_target,
                    "dropped a remote call from the server for an object, component or call that "
                    "does not exist");
    return;
  }
  Reader args(rpc.args);
  // As in server_command, true unless invoke says otherwise, so a throwing handler is not counted
  // as malformed too.
  bool decoded = true;
  guarded(runtime(), {resolved.behaviour->type_name(), call->name},
          [&] { decoded = call->invoke(*resolved.behaviour, args); });
  if (!decoded)
    messaging_.drop(stats.malformed, "dropped remote call " + call->name +
                                         " from the server: its arguments did not decode");
}

// --- objects ---------------------------------------------------------------------------------

GameObject* ObjectReplication::build_object(NetId net_id, SpawnSide side, ConnectionId owner,
                                            IsLocalPlayer local_player) {
  Runtime* rt = runtime();
  if (!rt) {
    log_error("the networking layer cannot build player objects without a runtime");
    return nullptr;
  }
  GameObject* object = nullptr;
  {
    // Holds back waking until the end of this block, so that identity, indices and registry entry
    // are in place before a component's own code runs.
    Runtime::BuildBatch batch(*rt);
    object = &rt->create_object("Player " + std::to_string(net_id));
    rt->dont_destroy_on_load(*object);
    auto& id = object->add_component<NetworkIdentity>();
    id.layer_ = &layer_;
    id.net_id_ = net_id;
    id.side_ = side;
    id.owner_ = owner;
    id.local_player_ = local_player == IsLocalPlayer::Yes;
    // A template that throws is reported, and the build goes on with whatever it had added by
    // then.
    if (config_.player_template)
      guarded(rt, {"player template", {}}, [&] { config_.player_template(*object); });
    std::vector<NetworkBehaviour*> found;
    // The order of this list decides the component indices, and it includes inactive components so
    // that an index does not depend on what happens to be active.
    object->get_components_in_children(found, IncludeInactive::Yes);
    if (found.size() > kMaxNetworkedComponents)
      log_error("the player template adds " + std::to_string(found.size()) +
                " networked components; only the first " + std::to_string(kMaxNetworkedComponents) +
                " are networked");
    // The cap keeps every index valid for parts_ and for the state mask. Components beyond it get
    // no identity or index from this loop.
    for (size_t i = 0; i < found.size() && i < kMaxNetworkedComponents; ++i) {
      found[i]->identity_ = Ref<NetworkIdentity>(&id);
      found[i]->component_index_ = static_cast<std::uint8_t>(i);
      id.behaviours_.push_back(Ref<NetworkBehaviour>(found[i]));
    }
    // Registered before the batch closes, so code that runs on waking can already find the object
    // by its id. The owner peer is 0 until spawn_player sets it.
    spawned_[net_id] = Spawned{Ref<NetworkIdentity>(&id), 0};
  }  // the batch closes: the components wake, with every network field set
  // Looks the id up again because waking components may have despawned the object; the raw pointer
  // alone would not tell.
  return spawned_.count(net_id) ? object : nullptr;
}

// The caller makes sure that the identity is alive and `out` is empty. The component count
// includes components that have since been destroyed, so the indices of the rest do not shift.
void ObjectReplication::encode_full_state(Writer& out, const Spawned& spawned,
                                          IsLocalPlayer local_player) {
  NetworkIdentity* id = spawned.identity.get();
  SpawnMessage spawn;
  spawn.net_id = id->net_id_;
  spawn.local_player = local_player == IsLocalPlayer::Yes;
  spawn.component_count = static_cast<std::uint32_t>(id->behaviours_.size());
  for (size_t i = 0; i < id->behaviours_.size(); ++i) {
    // Cleared before the null test: a destroyed component then contributes empty bytes, not what
    // another object left in this writer.
    parts_[i].clear();
    if (NetworkBehaviour* b = id->behaviours_[i].get())
      guarded(runtime(), {b->type_name(), "on_serialize"},
              [&] { (void)b->on_serialize(parts_[i], StatePart::Full); });
    spawn.states[i] = parts_[i].bytes();
  }
  encode_spawn(out, spawn);
}

void ObjectReplication::send_despawn(NetId net_id) {
  Writer& message = messaging_.message();
  message.clear();
  encode_despawn(message, {net_id});
  send_to_accepted(message.bytes(), Delivery::Reliable);
}

// Works on both sides; only a serving process announces the removal, so a client that follows the
// server's despawn sends nothing back.
void ObjectReplication::despawn(NetId net_id) {
  auto it = spawned_.find(net_id);
  if (it == spawned_.end()) return;
  // Taken out before the erase, which destroys the entry that `it` points to.
  const Ref<NetworkIdentity> identity = it->second.identity;
  // Leaves the registry before the object is destroyed, so a later forget_identity for it finds no
  // entry and sends no second despawn.
  spawned_.erase(it);
  if (serving_) send_despawn(net_id);
  if (NetworkIdentity* id = identity.get()) {
    id->layer_ = nullptr;
    // Deferred: the caller may be a step of a component on that very object.
    if (Runtime* rt = runtime()) rt->destroy(id->game_object());
  }
}

// The ids do not start over: next_net_id_ keeps counting, so objects spawned afterwards differ
// from those forgotten here. Without a runtime the objects are only unhooked.
void ObjectReplication::despawn_all() {
  Runtime* rt = runtime();
  for (auto& [net_id, spawned] : spawned_) {
    if (NetworkIdentity* id = spawned.identity.get()) {
      id->layer_ = nullptr;
      if (rt) rt->destroy(id->game_object());
    }
  }
  spawned_.clear();
}

void ObjectReplication::release_all() {
  for (auto& [net_id, spawned] : spawned_)
    if (NetworkIdentity* id = spawned.identity.get()) id->layer_ = nullptr;
  spawned_.clear();
}

// The counterpart of despawn for an object that is already being destroyed: it only updates the
// registry, tells the clients when serving, and does not ask for the destruction again.
void ObjectReplication::forget_identity(NetworkIdentity& identity) {
  auto it = spawned_.find(identity.net_id_);
  // Compares the object and not just the id, so an identity that is not the registered one cannot
  // remove another object's entry.
  if (it == spawned_.end() || it->second.identity.get() != &identity) return;
  spawned_.erase(it);
  identity.layer_ = nullptr;
  if (!serving_) return;
  send_despawn(identity.net_id_);
  // Sets the player of its connection back to 0, so that no peer keeps the id of an object that is
  // gone.
  for (auto& [peer, state] : peers_)
    if (state.player == identity.net_id_) state.player = 0;
}

// Null both for an unknown id and for an entry whose object has been destroyed.
GameObject* ObjectReplication::find_object(NetId net_id) const {
  auto it = spawned_.find(net_id);
  if (it == spawned_.end()) return nullptr;
  NetworkIdentity* id = it->second.identity.get();
  return id ? &id->game_object() : nullptr;
}

// The numbers come from the network, so each is checked before it is used to index or dereference.
// The kind is part of the lookup, so a command message asks only for commands. The returned
// pointers hold only until the entry or component goes away: use them before running hooks that
// may destroy either.
ObjectReplication::ResolvedCall ObjectReplication::resolve_call(const CallMessage& call,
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

// The caller must append the arguments and send before anything else here builds a message,
// because the shared writer is cleared for each one. The sender's index is the one build_object
// gave it, which resolve_call on the other side uses to find the matching component.
Writer* ObjectReplication::open_call(NetworkBehaviour& sender, RemoteCallKind kind,
                                     const RemoteCall& call) {
  Writer& message = messaging_.message();
  message.clear();
  begin_call(message, kind == RemoteCallKind::Command ? MessageType::Command : MessageType::Rpc,
             sender.net_id(), sender.component_index_, call.id);
  return &message;
}

}  // namespace tiltaim
