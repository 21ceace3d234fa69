// The platform's Euler decomposition and wrap-around used by the aim conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aim/platform_euler.h"

namespace tiltaim {
namespace {

TEST(PlatformEulerTest, AnglesComeOutInTheConventionsRange) {
  struct Case {
    const char* name;
    Quat q;
    float x_deg, z_deg;
  };
  const std::vector<Case> cases = {
      {"identity", Quat::identity(), 0.0f, 0.0f},
      {"5 degrees about -z", Quat::angle_axis(-5, {0, 0, 1}), 0.0f, 355.0f},
      {"5 degrees about -x", Quat::angle_axis(-5, {1, 0, 0}), 355.0f, 0.0f},
      {"30 about x", Quat::angle_axis(30, {1, 0, 0}), 30.0f, 0.0f},
      {"170 about z", Quat::angle_axis(170, {0, 0, 1}), 0.0f, 170.0f},
      {"-190 about z wraps to 170", Quat::angle_axis(-190, {0, 0, 1}), 0.0f, 170.0f},
      {"a tiny negative angle stays negative", Quat::angle_axis(-0.003f, {1, 0, 0}), -0.003f, 0.0f},
      {"just past the threshold wraps", Quat::angle_axis(-0.01f, {0, 0, 1}), 0.0f, 359.99f},
      // Z first, then X, then Y about fixed axes: the y turn leaves X and Z alone.
      {"z then x then y",
       Quat::angle_axis(40, {0, 1, 0}) * Quat::angle_axis(20, {1, 0, 0}) *
           Quat::angle_axis(10, {0, 0, 1}),
       20.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EulerAnglesDeg e = platform_euler_deg(c.q);
    EXPECT_NEAR(e.x, c.x_deg, 2e-3f);
    EXPECT_NEAR(e.z, c.z_deg, 2e-3f);
  }
}

TEST(PlatformEulerTest, StraightUpOrDownGivesNinetyDegreesNotNaN) {
  // Rounding pushes 2(xw - yz) just past 1 for this slightly long quaternion.
  const EulerAnglesDeg e = platform_euler_deg({0.70711f, 0.0f, 0.0f, 0.70711f});
  EXPECT_FALSE(std::isnan(e.x));
  EXPECT_NEAR(e.x, 90.0f, 1e-3f);
}

TEST(PlatformEulerTest, WrapAddsOrSubtracts360OutsideTheThresholds) {
  const std::vector<std::pair<float, float>> cases = {
      {-0.0057f, -0.0057f}, {-0.006f, 359.994f}, {-90.0f, 270.0f}, {359.99f, 359.99f},
      {359.995f, -0.005f},  {360.0f, 0.0f},      {0.0f, 0.0f},     {180.0f, 180.0f}};
  for (auto [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_NEAR(wrap_platform_angle_deg(in), out, 1e-4f);
  }
}

}  // namespace
}  // namespace tiltaim
