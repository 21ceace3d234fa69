// The pointer road's scene objects: the desktop's selector is made once per process and kept
// across scene loads, linked to its injection component; the phone's scenes hold the aim pointer.
#include <gtest/gtest.h>

#include "aim/gyro_to_mouse_convertor.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/build_role.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"

namespace tiltaim {
namespace {

// Registers the scenes with the role-dependent builder under test; the role must be set before a
// scene is loaded.
void register_cursor_scenes(Runtime& rt) {
  for (const char* scene : {kSceneLobby, kSceneGame, kSceneCubezap})
    rt.register_scene(scene, [scene](Runtime& r) { add_cursor_objects(r, scene); });
}

// Counts across all roots, so a duplicate shows up that find_first_active() alone would hide.
size_t count_selectors(Runtime& rt) {
  size_t n = 0;
  for (const auto& root : rt.roots()) n += root->count_components<ServerCursorSelect>();
  return n;
}

// Starts in the lobby to show that it makes no selector, then loads the game scene, which does.
// Later loads must keep that very object.
TEST(CursorScenes, TheDesktopsSelectorIsMadeOnceInGameAndSurvivesTheOtherScenes) {
  set_build_role(BuildRole::Desktop);
  Runtime rt;
  register_cursor_scenes(rt);
  rt.load_scene_now(kSceneLobby);
  EXPECT_EQ(count_selectors(rt), 0u);
  rt.load_scene_now(kSceneGame);
  ASSERT_EQ(count_selectors(rt), 1u);
  ServerCursorSelect* select = rt.find_first_active<ServerCursorSelect>();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->_serverCursorCommand.get(),
            select->game_object().get_component<ServerCursorCommand>());
  const Ref<ServerCursorSelect> first(select);
  // The game scene comes up twice more because it is the one that makes the selector, so loading
  // it again could add a second. The lobby now shows one selector where it showed none before.
  for (const char* scene : {kSceneCubezap, kSceneGame, kSceneLobby, kSceneGame}) {
    rt.load_scene_now(scene);
    EXPECT_EQ(count_selectors(rt), 1u) << scene;
    // The count alone would also accept a selector that was destroyed and made anew.
    EXPECT_EQ(rt.find_first_active<ServerCursorSelect>(), first.get()) << scene;
  }
  // The game scene is loaded at this point, the same one that does hold the aim pointer in the
  // phone role.
  EXPECT_EQ(rt.find_first_active<GyroToMouseConvertor>(), nullptr);
}

TEST(CursorScenes, ThePhonesLobbyAndGameHoldTheAimPointer) {
  set_build_role(BuildRole::Phone);
  Runtime rt;
  register_cursor_scenes(rt);
  for (const char* scene : {kSceneLobby, kSceneGame}) {
    rt.load_scene_now(scene);
    EXPECT_NE(rt.find_first_active<GyroToMouseConvertor>(), nullptr) << scene;
  }
}

}  // namespace
}  // namespace tiltaim
