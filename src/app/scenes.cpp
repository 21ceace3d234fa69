#include "app/scenes.h"

#include "app/boot_loader.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

void build_boot(Runtime& rt) {
  rt.create_object("Boot").add_component<BootLoader>();
}

void build_parts(Runtime& rt, std::string_view scene) {
  add_shell_objects(rt, scene);
  add_connection_objects(rt, scene);
  add_cursor_objects(rt, scene);
  add_phone_ui_objects(rt, scene);
  add_pc_ui_objects(rt, scene);
  add_minigame_objects(rt, scene);
}

void build_lobby(Runtime& rt) {
  build_parts(rt, kSceneLobby);
}

void build_game(Runtime& rt) {
  build_parts(rt, kSceneGame);
}

void build_cubezap(Runtime& rt) {
  build_parts(rt, kSceneCubezap);
}

}  // namespace

void register_scenes(Runtime& runtime) {
  runtime.register_scene(kSceneBoot, build_boot);
  runtime.register_scene(kSceneLobby, build_lobby);
  runtime.register_scene(kSceneGame, build_game);
  runtime.register_scene(kSceneCubezap, build_cubezap);
}

}  // namespace tiltaim
