#pragma once
// Shows or hides scene objects by role, once, when it wakes (before the first frame of its
// scene): every object of _serverOnlyVisible is active exactly in the desktop role, every object
// of _clientOnlyVisible exactly in the phone role. Objects are not looked at again later.
//
// NOTE: it reads the role flag when it wakes. In the phone build the connection manager clears
// that flag when it wakes, so the manager must be created before the first NetworkAutoHide of
// the process's first scene (scenes add the connection objects before the screens).

#include <vector>

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class NetworkAutoHide : public Component {
  TILTAIM_COMPONENT(NetworkAutoHide)
 public:
  std::vector<Ref<GameObject>> _serverOnlyVisible;
  std::vector<Ref<GameObject>> _clientOnlyVisible;

 protected:
  void on_wake() override;
};

}  // namespace tiltaim
