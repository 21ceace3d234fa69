// The emulated phone: arrow keys turn and tilt at their rate, left-button drags by the pixel.
#include <gtest/gtest.h>

#include <cmath>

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

TEST_F(EmulatedSourceTest, ArrowKeysTurnNinetyDegreesPerSecond) {
  input_.press_key(Key::Right);
  frames(60);
  input_.release_key(Key::Right);
  input_.press_key(Key::Up);
  frames(30);
  input_.release_key(Key::Up);
  frames(10);
  EXPECT_NEAR(source_.yaw_deg(), 90.0f, 0.01f);
  EXPECT_NEAR(source_.pitch_deg(), 45.0f, 0.01f);
  const Quat expected = pointing_rotation(90, 45, 0);
  EXPECT_NEAR(std::abs(dot(source_.orientation(), expected)), 1.0f, 1e-6f);

  input_.press_key(Key::Left);
  input_.press_key(Key::Down);
  frames(30);
  EXPECT_NEAR(source_.yaw_deg(), 45.0f, 0.01f);
  EXPECT_NEAR(source_.pitch_deg(), 0.0f, 0.01f);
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

TEST_F(EmulatedSourceTest, TiltStopsShortOfVerticalAndAStalledFrameTurnsLittle) {
  input_.press_key(Key::Up);
  frames(120);
  EXPECT_FLOAT_EQ(source_.pitch_deg(), 85.0f);
  input_.release_key(Key::Up);
  frame();
  input_.press_key(Key::Right);
  frame(5.0);  // a five-second stall counts as 0.1 s
  EXPECT_NEAR(source_.yaw_deg(), 9.0f, 1e-3f);
}

}  // namespace
}  // namespace tiltaim
