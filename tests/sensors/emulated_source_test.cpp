// The emulated phone: arrow keys turn and tilt at their rate (Shift finely) up to their limits,
// Home recentres, right-button drags turn by the pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/input.h"
#include "core/platform.h"
#include "platform/sensors/emulated_source.h"
#include "platform/sensors/pointing_rotation.h"

namespace tiltaim {
namespace {

class EmulatedSourceTest : public ::testing::Test {
 protected:
  EmulatedSourceTest() : scoped_(services()) { frame(); }

  Platform services() {
    Platform p;
    p.input = &input_;
    return p;
  }
  // One frame of `dt_s`: the input's frame begins, then the source polls.
  void frame(double dt_s = 1.0 / 60) {
    now_s_ += dt_s;
    input_.begin_frame();
    source_.poll();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  Input input_;
  ScopedPlatform scoped_;
  double now_s_ = 0.0;
  EmulatedSource source_{[this] { return now_s_; }};
};

TEST_F(EmulatedSourceTest, ArrowKeysTurnAtTheirRateShiftFinelyAndHomeRecentres) {
  struct Step {
    std::vector<Key> keys;
    int frames;
    float yaw_deg, pitch_deg;  // afterwards
  };
  const std::vector<Step> steps = {
      {{Key::Right}, 60, 15.0f, 0.0f},             // 15 degrees per second
      {{Key::Up}, 30, 15.0f, 7.5f},                //
      {{Key::Shift, Key::Left}, 60, 12.0f, 7.5f},  // 3 with Shift
      {{Key::Shift, Key::Down}, 30, 12.0f, 6.0f},  //
      {{Key::Left, Key::Up}, 60, -3.0f, 21.0f},    // both at once
  };
  for (const Step& step : steps) {
    for (Key k : step.keys) input_.press_key(k);
    frames(step.frames);
    for (Key k : step.keys) input_.release_key(k);
    frames(10);
    EXPECT_NEAR(source_.yaw_deg(), step.yaw_deg, 0.01f);
    EXPECT_NEAR(source_.pitch_deg(), step.pitch_deg, 0.01f);
  }
  const Quat expected = EmulatedSource::pose(-3.0f, 21.0f);
  EXPECT_NEAR(std::abs(dot(source_.orientation(), expected)), 1.0f, 1e-6f);
  input_.press_key(Key::Home);
  frame();
  EXPECT_EQ(source_.yaw_deg(), 0.0f);
  EXPECT_EQ(source_.pitch_deg(), 0.0f);
  EXPECT_NEAR(std::abs(dot(source_.orientation(), pointing_rotation(0, 0, 0))), 1.0f, 1e-6f);
}

TEST_F(EmulatedSourceTest, ThePoseIsThePlainTurnOnEitherAxisAlone) {
  for (float a : {-80.0f, -30.0f, 10.0f, 45.0f}) {
    EXPECT_NEAR(std::abs(dot(EmulatedSource::pose(a, 0), pointing_rotation(a, 0, 0))), 1.0f, 1e-6f);
    if (std::abs(a) <= 45.0f) {
      EXPECT_NEAR(std::abs(dot(EmulatedSource::pose(0, a), pointing_rotation(0, a, 0))), 1.0f,
                  1e-6f);
    }
  }
}

TEST_F(EmulatedSourceTest, DraggingWithTheRightButtonTurnsByThePixelTheLeftButtonIsTheFinger) {
  input_.set_mouse_position({100, 100});
  frame();
  input_.set_mouse_position({300, 100});  // moving without a button: nothing
  frame();
  input_.press_mouse_button(MouseButton::Left);  // a touch on the phone's controls: nothing
  frame();
  input_.set_mouse_position({200, 0});
  frame();
  input_.release_mouse_button(MouseButton::Left);
  input_.set_mouse_position({300, 100});
  frame();
  EXPECT_EQ(source_.yaw_deg(), 0.0f);
  EXPECT_EQ(source_.pitch_deg(), 0.0f);

  input_.press_mouse_button(MouseButton::Right);
  frame();
  input_.set_mouse_position({350, 80});  // 50 px right, 20 px up
  frame();
  input_.set_mouse_position({340, 80});
  frame();
  input_.release_mouse_button(MouseButton::Right);
  input_.set_mouse_position({0, 0});
  frame();
  EXPECT_NEAR(source_.yaw_deg(), 0.2f * 40, 1e-4f);
  EXPECT_NEAR(source_.pitch_deg(), 0.2f * 20, 1e-4f);
}

TEST_F(EmulatedSourceTest, TurnAndTiltStopAtTheirLimitsAndAStalledFrameTurnsLittle) {
  input_.press_key(Key::Up);
  input_.press_key(Key::Right);
  frames(60 * 8);
  EXPECT_FLOAT_EQ(source_.pitch_deg(), 45.0f);
  EXPECT_FLOAT_EQ(source_.yaw_deg(), 80.0f);
  input_.release_key(Key::Up);
  input_.release_key(Key::Right);
  frame();
  input_.press_key(Key::Left);
  frame(5.0);  // a five-second stall counts as 0.1 s
  EXPECT_NEAR(source_.yaw_deg(), 78.5f, 1e-3f);
}

}  // namespace
}  // namespace tiltaim
