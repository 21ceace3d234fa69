#include "platform/sensors/mahony_filter.h"

#include <algorithm>
#include <cmath>

namespace tiltaim {
namespace {
constexpr float kDegPerRad = 57.29578f;
constexpr Vec3 kWorldUp{0.0f, 0.0f, 1.0f};

// The shortest turn carrying unit vector `from` onto unit vector `to`.
Quat shortest_turn(Vec3 from, Vec3 to) {
  const float c = std::clamp(dot(from, to), -1.0f, 1.0f);
  Vec3 axis = cross(from, to);
  if (length(axis) < 1e-6f) {
    if (c > 0.0f) return Quat::identity();
    axis = {1.0f, 0.0f, 0.0f};  // upside down: any horizontal axis will do
  }
  return Quat::angle_axis(std::acos(c) * kDegPerRad, axis);
}
}  // namespace

void MahonyFilter::reset(Vec3 accel_m_s2) {
  const Vec3 up_in_device = normalised(accel_m_s2);
  // attitude * up_in_device = world up.
  attitude_ = up_in_device == Vec3{} ? Quat::identity() : shortest_turn(up_in_device, kWorldUp);
  integral_ = {};
  started_ = true;
}

void MahonyFilter::update(const MotionSample& sample, float dt_s) {
  if (!started_) reset(sample.acceleration_m_s2);
  if (!(dt_s > 0.0f)) return;
  bias_.update(sample.angular_velocity_rad_s, sample.acceleration_m_s2, dt_s);
  Vec3 rate = sample.angular_velocity_rad_s - bias_.offset_rad_s();

  const Vec3 accel = sample.acceleration_m_s2;
  const float accel_norm = length(accel);
  if (std::abs(accel_norm - kStandardGravity_m_s2) < config_.gravity_tolerance_m_s2) {
    const Vec3 measured_up = accel / accel_norm;
    const Vec3 estimated_up = rotate(conjugate(attitude_), kWorldUp);
    // Turning by this error carries the estimate towards the measurement.
    const Vec3 error = cross(measured_up, estimated_up);
    if (bias_.resting()) {
      // At rest the rest estimate sees the whole offset; an integral kept on top of it would
      // over-correct and take tens of seconds to unwind, so it hands over.
      integral_ = integral_ * (1.0f - std::min(1.0f, dt_s / config_.bias.learn_time_constant_s));
    } else {
      const float cap = config_.max_integral_rad_s;
      integral_ = integral_ + error * (config_.integral_gain * dt_s);
      integral_ = {std::clamp(integral_.x, -cap, cap), std::clamp(integral_.y, -cap, cap),
                   std::clamp(integral_.z, -cap, cap)};
    }
    rate = rate + error * config_.proportional_gain + integral_;
  }

  // Exact integration of a constant body rate over the step, then renormalisation against drift.
  const float angle_rad = length(rate) * dt_s;
  attitude_ = normalised(attitude_ * Quat::angle_axis(angle_rad * kDegPerRad, rate));
}

}  // namespace tiltaim
