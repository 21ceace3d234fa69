/*
 * Requests the lobby scene once its component starts in the boot scene.
 */
#include "app/boot_loader.h"

#include "app/scene_names.h"
#include "core/game_object.h"
#include "core/runtime.h"

namespace tiltaim {

void BootLoader::on_start() {
  game_object().runtime().load_scene(kSceneLobby);
}

}  // namespace tiltaim
