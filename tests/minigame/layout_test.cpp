// The mini-game's screens in the desktop's look at the desktop's two common window sizes: during
// play, on the game-over menu with an entry marked, with the magazine empty and a reload sign up:
// no text out of its box, no overlap, nothing off the window, every button a comfortable target.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "core/render/camera.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/draw_list.h"
#include "core/ui/painter.h"
#include "core/ui/rect_transform.h"
#include "core/ui/theme.h"
#include "cubezap_scene_fixture.h"
#include "minigame/ui_field_area.h"
#include "pc_ui/layout_check.h"
#include "platform/headless/headless_window.h"

namespace tiltaim::test {
namespace {

class CubezapLayout : public CubezapSceneTest, public ::testing::WithParamInterface<Resolution> {
 protected:
  HeadlessWindow window{GetParam()};

  CubezapLayout() {
    platform().window = &window;
    rt.add_pre_frame_hook(
        [this] { apply_canvas_sizes(rt, window.size_px(), theme::kDesktop.canvas); });
  }
  void expect_clean(const char* screen) {
    frames(2);
    const auto problems =
        LayoutCheck::problems(rt, theme::kDesktop.touch_target_px, WideTextMeasurer());
    EXPECT_TRUE(problems.empty()) << screen << ":" << listed(problems);
  }
};

TEST_P(CubezapLayout, EveryScreenIsClean) {
  expect_clean("the menu");
  start_without_waves();
  Scoring::set_currentMultiplicator(3.5f);
  for (int i = 0; i < 200; ++i) Scoring::CubeDestroyed();
  expect_clean("a game with a long score");
  ShootAndReload::state()._currentAmmo = 0;
  input.set_mouse_position({5.0f, 5.0f});
  press(MouseButton::Left);
  expect_clean("an empty magazine");
  CubezapManager::set_CurrentGameStatus(CubezapManager::Status::GameOver);
  CubezapManager::state().GameOverCallback.raise();
  expect_clean("the game-over card");
  find<UICubezapGameOver>().ButtonMenu();
  expect_clean("the menu after a game over");
}

// The camera draws the field only in the field's area: below the options bar (the desktop's
// canvas, its top 96 px) and the row of the heads-up display's cards, whatever the window's
// shape; a block falling in from above the picture is cut at its edge, never drawn behind them.
TEST_P(CubezapLayout, TheFieldIsDrawnOnlyBelowThePanels) {
  start_without_waves();
  drop({16.0f, 19.0f, 0.0f}, {4, 4, 1});  // across the picture's top edge
  drop({2.0f, 0.5f, 0.0f});               // in a bottom corner
  frames(2);
  const Camera::View view = camera().view();
  const WindowRect picture{view.origin_px.x, view.origin_px.y, view.viewport_px.x,
                           view.viewport_px.y};
  const Canvas& canvas = *find<UIFieldArea>()._canvas;
  const CanvasTransform to_window = CanvasTransform::of(canvas);
  EXPECT_GE(picture.y, 96.0f * to_window.scale) << "below the options bar";
  EXPECT_NEAR(picture.bottom(), static_cast<float>(GetParam().height_px), 0.5f);
  EXPECT_NEAR(picture.w, static_cast<float>(GetParam().width_px), 0.5f);
  for (const char* panel : {"ScoreCard", "MultiplierCard", "AmmoCard", "Pause"}) {
    const GameObject* object = find<UICubezapMenu>()._hud->find_descendant(panel);
    ASSERT_TRUE(object) << panel;
    const WindowRect at =
        to_window.to_window(object->get_component<RectTransform>()->screen_rect());
    EXPECT_LE(at.bottom(), picture.y) << panel << " lies above the field";
  }

  // Every triangle of the world is drawn inside a clip that lies within the picture.
  DrawList list;
  paint_scene(rt, list);
  std::vector<WindowRect> clips;
  size_t triangles = 0;
  for (const DrawCommand& command : list.commands()) {
    if (const auto* push = std::get_if<ClipPushCommand>(&command)) {
      clips.push_back(push->rect);
    } else if (std::holds_alternative<ClipPopCommand>(command)) {
      clips.pop_back();
    } else if (const auto* t = std::get_if<TrianglesCommand>(&command); t && t->picture.empty()) {
      ++triangles;
      ASSERT_FALSE(clips.empty()) << "world triangles unclipped";
      const WindowRect& clip = clips.back();
      EXPECT_GE(clip.y, picture.y - 0.01f);
      EXPECT_GE(clip.x, picture.x - 0.01f);
      EXPECT_LE(clip.bottom(), picture.bottom() + 0.01f);
      EXPECT_LE(clip.right(), picture.right() + 0.01f);
    }
  }
  EXPECT_GE(triangles, 2u) << "the room and the blocks";
}

INSTANTIATE_TEST_SUITE_P(Windows, CubezapLayout,
                         ::testing::Values(Resolution{1280, 720}, Resolution{1920, 1080},
                                           Resolution{1024, 768}),
                         window_size_name);

}  // namespace
}  // namespace tiltaim::test
