// From the phone's motion sensors to screen fractions: the fused attitude, taken into the
// tracking frame, must behave as the aim conversion expects of a phone held like a remote,
// screen up, top edge towards the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/prefs/memory_preferences.h"
#include "platform/sensors/motion_source.h"
#include "platform/sensors/source_head_tracking.h"
#include "sensors/simulated_phone.h"

namespace tiltaim {
namespace {

using G = GyroToMouseConvertor;
constexpr float kFrame_s = 1.0f / 60;
constexpr float kDegToRad = 0.017453292f;

class MotionPointerTest : public ::testing::Test {
 protected:
  MotionPointerTest() : scoped_(services()) { new_phone(); }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    return p;
  }

  // A phone lying flat, screen up, top edge forward, with a fusion that has not seen it yet.
  void new_phone() {
    phone_ = {};
    tracking_ = std::make_unique<SourceHeadTracking>(std::make_unique<MotionSource>(
        std::make_unique<SimulatedReader>(phone_), [this] { return now_s_; }));
    tracking_->load_device("motion");
    platform().head_tracking = tracking_.get();
  }

  // One frame: the phone turns, time passes, the service polls, components update.
  void frame(Vec3 rate_rad_s = {}) {
    phone_.turn(rate_rad_s, kFrame_s);
    now_s_ += kFrame_s;
    tracking_->poll();
    runtime_.step(kFrame_s);
  }
  void rest(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame_s); ++i) frame();
  }
  // Turns by `angle_deg` about a device axis at 20 degrees per second.
  void turn(Vec3 axis, float angle_deg) {
    const int frames = static_cast<int>(std::abs(angle_deg) / 20.0f / kFrame_s + 0.5f);
    const float rate = angle_deg * kDegToRad / (frames * kFrame_s);
    for (int i = 0; i < frames; ++i) frame(axis * rate);
  }

  SimulatedPhone phone_;
  double now_s_ = 0.0;
  MemoryPreferences prefs_;
  ScopedPlatform scoped_;
  std::unique_ptr<SourceHeadTracking> tracking_;
  Runtime runtime_;
};

TEST_F(MotionPointerTest, FlatScreenUpTopEdgeForwardPointsForward) {
  tracking_->load_device("None");
  runtime_.create_object("Aim").add_component<G>();
  rest(0.5f);
  ASSERT_EQ(tracking_->loaded_device(), "motion");  // loaded by the aim pointer's start
  const Quat q = G::CurrentGyroscope();
  const Vec3 pointing = rotate(q, {0, 1, 0});
  const Vec3 screen_normal = rotate(q, {0, 0, -1});
  EXPECT_NEAR(length(pointing - Vec3{0, 0, 1}), 0.0f, 1e-4f);
  EXPECT_NEAR(length(screen_normal - Vec3{0, 1, 0}), 0.0f, 1e-4f);
}

TEST_F(MotionPointerTest, TurningThePhoneMovesThePointerTheRightWay) {
  struct Case {
    const char* name;
    Vec3 device_axis;  // the phone lies flat, screen up: z is the vertical
    float angle_deg;   // counter-clockwise about the axis
    float x, y;
  };
  const std::vector<Case> cases = {
      {"turn right (clockwise seen from above)", {0, 0, 1}, -5, 0.60526f, 0.5f},
      {"turn left", {0, 0, 1}, 5, 0.39474f, 0.5f},
      {"raise the top edge", {1, 0, 0}, 5, 0.5f, 0.39474f},
      {"lower the top edge", {1, 0, 0}, -5, 0.5f, 0.60526f},
      {"roll about the top edge", {0, 1, 0}, 35, 0.5f, 0.5f},
  };
  runtime_.create_object("Aim").add_component<G>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_phone();
    rest(1.0f);
    G::DoCalibrate();
    turn(c.device_axis, c.angle_deg);
    rest(0.2f);
    const Vec2 p = G::state().MediumMouseCoordinate;
    EXPECT_NEAR(p.x, c.x, 2e-3f);
    EXPECT_NEAR(p.y, c.y, 2e-3f);
  }
}

TEST_F(MotionPointerTest, RollThenTurnStillMovesAlongTheScreenAxes) {
  // Held rolled 60 degrees about the top edge, turning about the world vertical must still move
  // the pointer only sideways.
  runtime_.create_object("Aim").add_component<G>();
  rest(1.0f);
  turn({0, 1, 0}, 60);
  rest(1.0f);
  G::DoCalibrate();
  // The top edge stays horizontal, so the world vertical lies in the rolled phone's x-z plane.
  const Vec3 up_in_device = rotate(conjugate(phone_.attitude), {0, 0, 1});
  turn(up_in_device, -5);
  rest(0.2f);
  EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.60526f, 2e-3f);
  EXPECT_NEAR(G::state().MediumMouseCoordinate.y, 0.5f, 2e-3f);
}

}  // namespace
}  // namespace tiltaim
