/*
 * Keeps the latest phone attitude as a quaternion built from the browser's angles. poll() fetches
 * the angles, composes them and converts the result to the tracking frame; when none came, the
 * previous orientation stays.
 */
#include "platform/web/web_orientation_source.h"

#include <cmath>

#include "core/head_tracking.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// A quaternion holds the sine and cosine of half the angle: 90 degrees about axis 2 gives {0, 0,
// 0.707, 0.707}.
Quat about(double angle_deg, int axis) {
  const double half = angle_deg * kRadiansPerDegree / 2;
  const float s = static_cast<float>(std::sin(half));
  const float c = static_cast<float>(std::cos(half));
  return axis == 0 ? Quat{s, 0, 0, c} : axis == 1 ? Quat{0, s, 0, c} : Quat{0, 0, s, c};
}

}  // namespace

Quat attitude_from_device_orientation(double alpha_deg, double beta_deg, double gamma_deg,
                                      double screen_angle_deg) {
  // The order of the factors matters, as rotations do not commute. The screen's angle comes last,
  // negated, so it acts about the device's own z: with alpha 90, screen 90 and the rest 0 the two
  // cancel to the identity.
  return normalised(about(alpha_deg, 2) * about(beta_deg, 0) * about(gamma_deg, 1) *
                    about(-screen_angle_deg, 2));
}

void WebOrientationSource::poll() {
  double angles[4] = {};
  if (!tiltaim_orientation(angles)) return;
  has_reading_ = true;
  orientation_ = tracking_from_sensor_attitude(
      attitude_from_device_orientation(angles[0], angles[1], angles[2], angles[3]));
}

}  // namespace tiltaim
