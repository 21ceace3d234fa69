#pragma once
// The component that makes an object networked. The networking layer adds it first to every
// player object it builds and keeps the object's networked components (every NetworkBehaviour
// on the object and its children, in order; at most kMaxNetworkedComponents) in it.

#include <vector>

#include "core/component.h"
#include "core/handle.h"
#include "core/net/messages.h"

namespace tiltaim {

class NetworkBehaviour;
class NetworkLayer;
class ObjectReplication;

enum class SpawnSide { None, Server, Client };

class NetworkIdentity : public Component {
  TILTAIM_COMPONENT(NetworkIdentity)

 public:
  NetId net_id() const { return net_id_; }
  SpawnSide side() const { return side_; }
  // The server's number for the owning connection (0 on clients).
  ConnectionId owner() const { return owner_; }
  bool is_local_player() const { return local_player_; }
  // The layer that spawned it, while it is still spawned there.
  NetworkLayer* layer() const { return layer_; }
  const std::vector<Ref<NetworkBehaviour>>& behaviours() const { return behaviours_; }

 protected:
  // An object destroyed by anyone but the layer (a scene load, the runtime's end) leaves the
  // layer's tables here; on the server the clients are told to drop their copies too.
  void on_destroy() override;

 private:
  friend class ObjectReplication;  // fills it in when it builds the object

  NetworkLayer* layer_ = nullptr;
  NetId net_id_ = 0;
  ConnectionId owner_ = 0;
  SpawnSide side_ = SpawnSide::None;
  bool local_player_ = false;
  std::vector<Ref<NetworkBehaviour>> behaviours_;
};

}  // namespace tiltaim
