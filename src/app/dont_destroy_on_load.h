#pragma once

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

// Keeps `_target` (or, when it is empty, its own object) alive across scene loads.
class DontDestroyOnLoad : public Component {
  TILTAIM_COMPONENT(DontDestroyOnLoad)
 public:
  Ref<GameObject> _target;

 protected:
  void on_wake() override;
};

}  // namespace tiltaim
