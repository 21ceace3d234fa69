#pragma once
// Replication, the part of the networking layer that keeps the networked objects: the registry
// of spawned objects by id, building a player object from the player template, spawns and
// despawns, full and changed state, commands (owning client to server) and remote calls
// (server to clients). It knows nothing of handshakes or admission: the server side calls it for
// connections that admission accepted (core/net/server_admission.h), the client side once the
// server welcomed it (core/net/client_side.h). See core/network_behaviour.h for the rules a
// component sees.
//
// User code (component hooks, handlers, the player template) runs guarded: a throw is reported
// like any component step, and the dispatch of the remaining network input goes on. Hooks may
// destroy objects or stop the layer, so nothing is assumed to survive a hook.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/event.h"
#include "core/game_object.h"
#include "core/handle.h"
#include "core/net/messages.h"
#include "core/net/network_identity.h"
#include "core/net/peer_messaging.h"
#include "core/net/remote_calls.h"
#include "core/net/server_peers.h"
#include "core/net/writer.h"

namespace tiltaim {

class NetworkBehaviour;
class NetworkLayer;
class Runtime;
struct NetworkConfig;

class ObjectReplication {
 public:
  // NOTE: every argument must outlive this object; `layer` is what the identities it spawns
  // name as theirs, `local_player_started` is raised on the owning client.
  ObjectReplication(NetworkLayer& layer, const NetworkConfig& config, PeerMessaging& messaging,
                    ServerPeers& peers, Event<GameObject*>& local_player_started);

  // Objects are built in this runtime (without one: in Runtime::current()).
  void attach(Runtime& runtime) { runtime_ = &runtime; }
  Runtime* runtime() const;
  // Whether this process serves: a server tells its clients of every despawn.
  void set_serving(bool serving) { serving_ = serving; }

  // --- server ---
  // Tells a newly accepted connection of every object that exists.
  void send_existing(PeerId peer, ServerPeer& state);
  // Builds the player object of a newly accepted connection, starts it on the server and
  // spawns it on every accepted client (its owner's copy marked as the local player). Null
  // when it could not be built or a hook destroyed it.
  GameObject* spawn_player(PeerId peer, ServerPeer& state);
  // The owner of `net_id` is gone without a goodbye: the object stays, owned by nobody (its
  // components hear on_owner_lost).
  void orphan(NetId net_id);
  // A phone back for its kept player object `net_id`: the object is its own again, and the
  // phone is told of every object, its own as its local player. Null (nothing sent) when the
  // object no longer exists.
  GameObject* resume_player(PeerId peer, ServerPeer& state, NetId net_id);
  void server_command(PeerId peer, const ServerPeer& state, const CommandMessage& command);
  // A remote call that a client sent: never run on a server, counted.
  void drop_rpc_on_server(const ServerPeer& state, const RpcMessage& rpc);
  // Sends the changes of dirty objects to every accepted client and clears their masks.
  void send_dirty_state();
  // Sealed to every accepted connection.
  void send_to_accepted(std::span<const std::uint8_t> bytes, Delivery delivery,
                        std::uint8_t channel = 0);

  // --- client ---
  // A message of the server after its Welcome, but for a refusal.
  void client_receive(const Message& message);

  // --- both ---
  void despawn(NetId net_id);
  // Destroys every spawned object (deferred) and forgets them; nothing is sent.
  void despawn_all();
  // Unhooks every object from the layer without touching it: the runtime may be gone.
  void release_all();
  // An identity destroyed by someone else than this part leaves the registry.
  void forget_identity(NetworkIdentity& identity);
  GameObject* find_object(NetId net_id) const;
  size_t spawned_count() const { return spawned_.size(); }
  // A command or remote call of `sender` starts here: the call's header is written in the
  // shared message writer, which is returned for the arguments.
  Writer* open_call(NetworkBehaviour& sender, RemoteCallKind kind, const RemoteCall& call);

 private:
  struct Spawned {
    Ref<NetworkIdentity> identity;
    PeerId owner_peer = 0;
  };
  // Whether the recipient of a spawn owns the object (its copy is its local player).
  enum class IsLocalPlayer { No, Yes };
  // What a call message names here: the object, its component and the declared call; every
  // field is null when any of them does not exist.
  struct ResolvedCall {
    const Spawned* spawned = nullptr;
    NetworkBehaviour* behaviour = nullptr;
    const RemoteCall* call = nullptr;
  };

  GameObject* build_object(NetId net_id, SpawnSide side, ConnectionId owner,
                           IsLocalPlayer local_player);
  void encode_full_state(Writer& out, const Spawned& spawned, IsLocalPlayer local_player);
  void send_despawn(NetId net_id);
  ResolvedCall resolve_call(const CallMessage& call, RemoteCallKind kind) const;
  void client_spawn(const SpawnMessage& spawn);
  void client_state(const StateMessage& state);
  void client_rpc(const RpcMessage& rpc);

  NetworkLayer& layer_;
  const NetworkConfig& config_;
  PeerMessaging& messaging_;
  ServerPeers& peers_;
  Event<GameObject*>& local_player_started_;
  Runtime* runtime_ = nullptr;
  bool serving_ = false;
  std::map<NetId, Spawned> spawned_;  // by id, so creation order
  NetId next_net_id_ = 1;
  std::array<Writer, kMaxNetworkedComponents> parts_;  // per-component state being built
};

}  // namespace tiltaim
