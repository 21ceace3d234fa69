/*
 * Converts Euler angles to a quaternion by multiplying axis turns, and back by reading
 * rotation-matrix entries.
 */
#include "core/euler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tiltaim {
namespace {
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;
}

Quat from_euler_deg(Vec3 a) {
  return Quat::angle_axis(a.y, {0, 1, 0}) * Quat::angle_axis(a.x, {1, 0, 0}) *
         Quat::angle_axis(a.z, {0, 0, 1});
}

Vec3 euler_deg(Quat q) {
  // Rounding can push the sine just past ±1, where asin would give NaN.
  const float sin_x = std::clamp(2.0f * (q.x * q.w - q.y * q.z), -1.0f, 1.0f);
  // Each atan2 pair shares the factor cos x, never negative here, so it cancels.
  return {std::asin(sin_x) * kDegPerRad,
          std::atan2(2.0f * (q.x * q.z + q.y * q.w), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
              kDegPerRad,
          std::atan2(2.0f * (q.x * q.y + q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
              kDegPerRad};
}

}  // namespace tiltaim
