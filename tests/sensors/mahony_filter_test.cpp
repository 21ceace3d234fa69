// The motion fusion: start-up from gravity, tilt correction, gyro offset learning at rest, and
// what it must not learn or trust.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sensors/mahony_filter.h"
#include "sensors/simulated_phone.h"

namespace tiltaim {
namespace {

constexpr float kDt_s = 1.0f / 60;
constexpr float kDegPerRad = 57.29578f;

// Angle between two attitudes, degrees.
float angle_between_deg(Quat a, Quat b) {
  const float c = std::min(1.0f, std::abs(dot(a, b)));
  return 2.0f * std::acos(c) * kDegPerRad;
}

// The heading of the top edge, degrees counter-clockwise from north (the phone lies flat).
float heading_deg(Quat attitude) {
  const Vec3 top = rotate(attitude, {0, 1, 0});
  return std::atan2(-top.x, top.y) * kDegPerRad;
}

void run(MahonyFilter& filter, SimulatedPhone& phone, float seconds, Vec3 rate_rad_s = {}) {
  for (int i = 0; i < static_cast<int>(seconds / kDt_s + 0.5f); ++i) {
    phone.turn(rate_rad_s, kDt_s);
    filter.update(phone.sample(), kDt_s);
  }
}

TEST(MahonyFilterTest, StartsFromTheTiltThatGravityShows) {
  struct Case {
    const char* name;
    Quat attitude;
  };
  const std::vector<Case> cases = {
      {"flat, screen up", Quat::identity()},
      {"top edge raised 30 degrees", Quat::angle_axis(30, {1, 0, 0})},
      {"rolled 45 degrees", Quat::angle_axis(45, {0, 1, 0})},
      {"standing upright", Quat::angle_axis(90, {1, 0, 0})},
      {"screen down", Quat::angle_axis(180, {0, 1, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedPhone phone;
    phone.attitude = c.attitude;
    MahonyFilter filter;
    filter.reset(phone.sample().acceleration_m_s2);
    const Vec3 up_truth = rotate(conjugate(c.attitude), {0, 0, 1});
    const Vec3 up_estimate = rotate(conjugate(filter.attitude()), {0, 0, 1});
    EXPECT_NEAR(length(up_estimate - up_truth), 0.0f, 1e-5f);
  }
}

TEST(MahonyFilterTest, GravityPullsAWrongTiltBack) {
  SimulatedPhone phone;
  phone.attitude = Quat::angle_axis(20, {1, 0, 0}) * Quat::angle_axis(-15, {0, 1, 0});
  MahonyFilter filter;
  filter.reset({0, 0, SimulatedPhone::kGravity_m_s2});  // believes it lies flat
  ASSERT_GT(angle_between_deg(filter.attitude(), phone.attitude), 20.0f);
  run(filter, phone, 6.0f);
  const Vec3 up_truth = rotate(conjugate(phone.attitude), {0, 0, 1});
  const Vec3 up_estimate = rotate(conjugate(filter.attitude()), {0, 0, 1});
  EXPECT_LT(std::acos(std::min(1.0f, dot(up_truth, up_estimate))) * kDegPerRad, 0.5f);
}

TEST(MahonyFilterTest, AGyroOffsetIsLearntAtRestSoTheHeadingHolds) {
  SimulatedPhone phone;
  phone.gyro_offset_rad_s = {0.01f, -0.015f, 0.02f};  // 0.02 rad/s alone drifts 11 degrees in 10 s
  MahonyFilter filter;
  filter.reset(phone.sample().acceleration_m_s2);
  run(filter, phone, 15.0f);
  const Vec3 learnt = filter.gyro_offset_rad_s();
  EXPECT_NEAR(learnt.x, 0.01f, 1e-3f);
  EXPECT_NEAR(learnt.y, -0.015f, 1e-3f);
  EXPECT_NEAR(learnt.z, 0.02f, 1e-3f);

  const float before = heading_deg(filter.attitude());
  run(filter, phone, 10.0f);
  EXPECT_LT(std::abs(heading_deg(filter.attitude()) - before), 0.3f);
}

TEST(MahonyFilterTest, WhileThePhoneKeepsMovingTheIntegralTermRemovesATiltOffset) {
  SimulatedPhone phone;
  phone.gyro_offset_rad_s = {0.03f, 0, 0};  // a proportional term alone leaves 1.7 degrees of tilt
  MahonyFilter filter;
  filter.reset(phone.sample().acceleration_m_s2);
  // Waved left and right about the vertical, never resting for a second.
  for (int i = 0; i < 90 * 60; ++i) {
    phone.turn({0, 0, 0.5f * std::sin(i * kDt_s)}, kDt_s);
    filter.update(phone.sample(), kDt_s);
  }
  const Vec3 up_truth = rotate(conjugate(phone.attitude), {0, 0, 1});
  const Vec3 up_estimate = rotate(conjugate(filter.attitude()), {0, 0, 1});
  EXPECT_LT(std::acos(std::min(1.0f, dot(up_truth, up_estimate))) * kDegPerRad, 0.3f);
}

TEST(MahonyFilterTest, ASlowSteadyTurnIsNotMistakenForAnOffset) {
  SimulatedPhone phone;
  MahonyFilter filter;
  filter.reset(phone.sample().acceleration_m_s2);
  run(filter, phone, 2.0f);
  // 0.1 rad/s (5.7 degrees per second) for 10 s: 57.3 degrees to the left.
  run(filter, phone, 10.0f, {0, 0, 0.1f});
  EXPECT_NEAR(heading_deg(filter.attitude()), heading_deg(phone.attitude), 0.5f);
  EXPECT_NEAR(heading_deg(phone.attitude), 57.2958f, 0.1f);
}

TEST(MahonyFilterTest, AShakeIsNotTakenForGravity) {
  SimulatedPhone phone;
  MahonyFilter filter;
  filter.reset(phone.sample().acceleration_m_s2);
  // Half a second of a hard sideways jolt (4 g) while the phone keeps its attitude.
  for (int i = 0; i < 30; ++i) {
    MotionSample sample = phone.sample();
    sample.acceleration_m_s2 = sample.acceleration_m_s2 + Vec3{39.0f, 0, 0};
    filter.update(sample, kDt_s);
  }
  EXPECT_LT(angle_between_deg(filter.attitude(), phone.attitude), 0.1f);
}

}  // namespace
}  // namespace tiltaim
