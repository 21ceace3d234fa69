#pragma once

#include <string_view>

#include "core/ui/animator.h"

namespace tiltaim {

// Sets an animation trigger on an animator that may be absent (not set in the scene, or
// destroyed).
inline void fire_trigger(Animator* animator, std::string_view trigger) {
  if (animator) animator->set_trigger(trigger);
}

}  // namespace tiltaim
