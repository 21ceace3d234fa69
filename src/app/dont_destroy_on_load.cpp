/*
 * Hands the runtime, on wake, the object that must survive scene loads.
 */
#include "app/dont_destroy_on_load.h"

#include "core/runtime.h"

namespace tiltaim {

void DontDestroyOnLoad::on_wake() {
  GameObject* target = _target.get();
  game_object().runtime().dont_destroy_on_load(target ? *target : game_object());
}

}  // namespace tiltaim
