// The motion source: the fused attitude in the tracking frame, its time steps and a reader that
// fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/head_tracking.h"
#include "core/log.h"
#include "platform/sensors/motion_source.h"
#include "sensors/simulated_phone.h"

namespace tiltaim {
namespace {

constexpr float kDegToRad = 0.017453292f;

class MotionSourceTest : public ::testing::Test {
 protected:
  SimulatedPhone phone_;
  double now_s_ = 0.0;
  MotionSource source_{std::make_unique<SimulatedReader>(phone_), [this] { return now_s_; }};

  Vec3 pointing() const { return rotate(source_.orientation(), {0, 1, 0}); }
};

TEST(TrackingFromSensorAttitudeTest, ThePhonesTopEdgeBecomesThePointingAxis) {
  struct Case {
    const char* name;
    Quat attitude;  // device to east-north-up
    Vec3 pointing;  // tracking frame: x right, y up, z forward
  };
  const float s = std::sin(30 * kDegToRad), c = std::cos(30 * kDegToRad);
  const std::vector<Case> cases = {
      {"flat, screen up, top edge north", Quat::identity(), {0, 0, 1}},
      {"turned 30 degrees right (clockwise from above)",
       Quat::angle_axis(-30, {0, 0, 1}),
       {s, 0, c}},
      {"top edge raised 30 degrees", Quat::angle_axis(30, {1, 0, 0}), {0, s, c}},
      {"rolled about the top edge", Quat::angle_axis(70, {0, 1, 0}), {0, 0, 1}},
      {"standing on its bottom edge", Quat::angle_axis(90, {1, 0, 0}), {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Quat q = tracking_from_sensor_attitude(k.attitude);
    EXPECT_NEAR(length(rotate(q, {0, 1, 0}) - k.pointing), 0.0f, 1e-5f);
  }
  // Flat, the screen's outward normal (local -z) is the world's up.
  const Quat flat = tracking_from_sensor_attitude(Quat::identity());
  EXPECT_NEAR(length(rotate(flat, {0, 0, -1}) - Vec3{0, 1, 0}), 0.0f, 1e-6f);
}

TEST_F(MotionSourceTest, PollsWithinOneInstantIntegrateNothing) {
  source_.poll();  // starts the fusion
  phone_.rate_rad_s = {0, 0, -1.0f};
  source_.poll();
  source_.poll();
  EXPECT_NEAR(length(pointing() - Vec3{0, 0, 1}), 0.0f, 1e-6f);
}

TEST_F(MotionSourceTest, AStalledFrameIntegratesAtMostTheLongestStep) {
  source_.poll();
  phone_.rate_rad_s = {0, 0, -1.0f};  // 57 degrees per second to the right
  now_s_ += 1.0;                      // one second without a poll
  source_.poll();
  // Only 0.1 s of the latest rate: 5.73 degrees.
  const Vec3 p = pointing();
  EXPECT_NEAR(std::atan2(p.x, p.z) / kDegToRad, 5.7296f, 0.05f);
}

TEST_F(MotionSourceTest, AFailingReaderKeepsTheLastOrientationAndWarnsOncePerStretch) {
  LogCapture log;
  source_.poll();
  phone_.rate_rad_s = {0, 0, -0.5f};
  now_s_ += 0.05;
  source_.poll();
  const Quat last = source_.orientation();

  phone_.fail_reads = true;
  for (int i = 0; i < 5; ++i) {
    now_s_ += 0.05;
    source_.poll();
  }
  EXPECT_EQ(source_.orientation(), last);
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "the simulated sensor is gone"), 1);

  phone_.fail_reads = false;
  now_s_ += 0.05;
  source_.poll();
  EXPECT_NE(source_.orientation(), last);
  EXPECT_EQ(log.count_containing(LogLevel::Info, "reads again"), 1);
}

}  // namespace
}  // namespace tiltaim
