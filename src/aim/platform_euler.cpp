/*
 * Extracts the two angles the aim needs straight from the quaternion's components, converts them
 * from radians to degrees and brings each into the platform's range.
 */
#include "aim/platform_euler.h"

#include <algorithm>
#include <cmath>

namespace tiltaim {
namespace {
constexpr float kDegPerRad = 57.29578f;
}

float wrap_platform_angle_deg(float angle_deg) {
  // For example, -10 becomes 350, while -0.005 stays as it is.
  if (angle_deg < -0.0057296f) return angle_deg + 360.0f;
  if (angle_deg > 359.99426f) return angle_deg - 360.0f;
  return angle_deg;
}

EulerAnglesDeg platform_euler_deg(Quat q) {
  const float sin_x = std::clamp(2.0f * (q.x * q.w - q.y * q.z), -1.0f, 1.0f);
  const float x_rad = std::asin(sin_x);
  const float z_rad =
      std::atan2(2.0f * (q.x * q.y + q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  return {wrap_platform_angle_deg(x_rad * kDegPerRad), wrap_platform_angle_deg(z_rad * kDegPerRad)};
}

}  // namespace tiltaim
