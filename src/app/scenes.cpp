#include "app/scenes.h"

#include "app/boot_loader.h"
#include "app/scene_names.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

void build_boot(Runtime& rt) {
  rt.create_object("Boot").add_component<BootLoader>();
}

void build_lobby(Runtime&) {}

void build_game(Runtime&) {}

void build_cubezap(Runtime&) {}

}  // namespace

void register_scenes(Runtime& runtime) {
  runtime.register_scene(kSceneBoot, build_boot);
  runtime.register_scene(kSceneLobby, build_lobby);
  runtime.register_scene(kSceneGame, build_game);
  runtime.register_scene(kSceneCubezap, build_cubezap);
}

}  // namespace tiltaim
