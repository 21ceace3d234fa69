#pragma once
// The player template's component that keeps the player registry (NetworkPlayerManager) in step
// with the player objects of this process: the object registers itself when it is created,
// before any of its other start-up steps, becomes MyPlayer when the networking layer makes it
// this device's local player, and unregisters when it is destroyed. It has no state and writes
// or reads nothing when the networking layer synchronises the object.

#include "core/network_behaviour.h"

namespace tiltaim {

class NetworkPlayerRegister : public NetworkBehaviour {
  TILTAIM_COMPONENT(NetworkPlayerRegister)

 protected:
  // Waking is the first step of a new object: the networking layer builds the whole player
  // object before anything on it wakes, so the registry's subscribers see every component.
  void on_wake() override;
  void on_start_local_player() override;
  void on_destroy() override;
};

}  // namespace tiltaim
