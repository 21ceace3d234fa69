// The mini-game's screens in the desktop's look at the desktop's two common window sizes: during
// play, on the game-over menu with an entry marked, with the magazine empty and a reload sign up:
// no text out of its box, no overlap, nothing off the window, every button a comfortable target.
#include <gtest/gtest.h>

#include "core/ui/canvas_scaler.h"
#include "core/ui/theme.h"
#include "cubezap_scene_fixture.h"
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
  expect_clean("the game-over menu");
}

INSTANTIATE_TEST_SUITE_P(Windows, CubezapLayout,
                         ::testing::Values(Resolution{1280, 720}, Resolution{1920, 1080}),
                         window_size_name);

}  // namespace
}  // namespace tiltaim::test
