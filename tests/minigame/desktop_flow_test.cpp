// The mini-game inside the whole desktop, headless, on the program's real scenes: the menu's
// button and the full-screen question lead into "Cubezap", which opens paused; a phone still
// moves and clicks the cursor there on real time; the play button starts one wave chain however
// often it is pressed; the options bar's exit, pressed twice, goes back to "Game" with normal
// time.
#include <gtest/gtest.h>

#include "app/ui_confirmation_display.h"
#include "core/operations.h"
#include "core/physics/physics_step.h"
#include "minigame/cubezap_manager.h"
#include "minigame/spawn_cube.h"
#include "minigame_fixture.h"
#include "pc_ui/desktop_app_fixture.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

const std::string kLeftDown = "mouse_event 2 0 0 0 0";
const std::string kLeftUp = "mouse_event 4 0 0 0 0";

// The desktop with the field's physics, as main gives it.
class DesktopCubezap : public DesktopApp {
 protected:
  DesktopCubezap() {
    platform().physics = &physics_2d_;
    platform().physics_3d = &physics_3d_;
    runtime().set_physics_step(step_physics);
  }
  // The scene's bodies go with the runtime, before the physics they live in.
  ~DesktopCubezap() override { runtime_.reset(); }

  // Into the mini-game the way a user goes: the menu's button, then yes to the question.
  void enter_cubezap() {
    const double t = runtime().time().unscaled_time_s;
    script(std::to_string(t + 0.1) + " call UIServerMenu.ButtonStartCubezap\n" +
           std::to_string(t + 0.3) + " call UIAskFullScreen.ButtonYes\n");
    run_until(t + 0.4);
    ASSERT_EQ(runtime().active_scene(), kSceneCubezap);
    frame();  // the scene's components start
  }
  void exit_pressed() {
    const double t = runtime().time().unscaled_time_s;
    script(std::to_string(t + 0.05) + " call UIShortOptionsServer.ButtonExit\n");
    run_until(t + 0.1);
  }
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& c : injector_.calls)
      if (c.rfind("mouse_event", 0) == 0) out.push_back(c);
    return out;
  }
  SpawnCube& spawner() { return component_of<SpawnCube>("CubezapField"); }

  Box2DPhysics physics_2d_;
  BulletPhysics physics_3d_;
};

TEST_F(DesktopCubezap, APhonesClickGoesThroughThePausedGameOnRealTime) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  FakePhone& phone = connect_phone();
  ASSERT_NO_FATAL_FAILURE(enter_cubezap());
  ASSERT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  ASSERT_EQ(runtime().time().time_scale, 0.0f) << "the scene opens with time standing still";

  injector_.calls.clear();
  phone.position(0.25f, 0.5f);
  phone.command("CmdFire");
  const double fired_at = runtime().time().unscaled_time_s;
  frames(5);
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}))
      << "the 0.05 s wait counts real time";
  EXPECT_EQ(phone.fire_dones(), 1);
  int moves = 0;
  for (const auto& c : injector_.calls) moves += c == "SetCursorPos 480 540" ? 1 : 0;
  EXPECT_GE(moves, 5) << "a position stays fresh in real time: the cursor is set every frame";
  EXPECT_LT(runtime().time().unscaled_time_s - fired_at, 0.5);
}

TEST_F(DesktopCubezap, PlayRunsOneWaveChainAndExitTwiceGoesBackToGameWithNormalTime) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  ASSERT_NO_FATAL_FAILURE(enter_cubezap());
  const size_t idle = runtime().running_routine_count();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Operations::instance().call("UICubezapMenu.ButtonStart", {}));
    frame();
  }
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
  EXPECT_EQ(runtime().time().time_scale, 1.0f);
  EXPECT_EQ(runtime().running_routine_count(), idle + 1) << "one chain after four starts";
  run_until(runtime().time().unscaled_time_s + 8.0);
  EXPECT_GE(spawner().game_object().child_count(), 2u);
  // One block a wave of 3.5 s at first: 3 in 8 s; a second chain would make it 6.
  EXPECT_LE(spawner().game_object().child_count(), 4u) << "no second chain doubles the waves";

  ASSERT_TRUE(Operations::instance().call("UICubezapMenu.ButtonPause", {}));
  frame();
  ASSERT_EQ(runtime().time().time_scale, 0.0f);
  exit_pressed();
  EXPECT_EQ(runtime().active_scene(), kSceneCubezap) << "a first press only asks";
  ASSERT_TRUE(UIConfirmationDisplay::state()._instance.get());
  exit_pressed();
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  frame();
  EXPECT_EQ(runtime().time().time_scale, 1.0f) << "the desktop's scaled timers run again";
  EXPECT_EQ(CubezapManager::state()._currentGameStatus, Status::Pause);
  EXPECT_EQ(physics_2d_.body_count(), 0u) << "the field went with its scene";

  // Back in: paused again, with the menu and an empty field.
  ASSERT_NO_FATAL_FAILURE(enter_cubezap());
  EXPECT_EQ(runtime().time().time_scale, 0.0f);
  EXPECT_EQ(spawner().game_object().child_count(), 0u);
}

}  // namespace
}  // namespace tiltaim::test
