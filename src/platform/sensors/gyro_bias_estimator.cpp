/*
 * Times how long the readings stay still and, once that reaches the rest time, eases the offset
 * towards them; a reading that is not still restarts the wait but keeps the offset.
 */
#include "platform/sensors/gyro_bias_estimator.h"

#include <algorithm>

#include "platform/sensors/motion_reader.h"

namespace tiltaim {

void GyroBiasEstimator::update(Vec3 gyro_rad_s, Vec3 accel_m_s2, float dt_s) {
  // Negated so that a NaN step is dropped too.
  if (!(dt_s > 0.0f)) return;
  const bool still =
      length(gyro_rad_s - offset_) < config_.rest_rate_rad_s &&
      std::abs(length(accel_m_s2) - kStandardGravity_m_s2) < config_.rest_gravity_tolerance_m_s2;
  if (!still) {
    rest_s_ = 0.0f;
    return;
  }
  rest_s_ += dt_s;
  if (!resting()) return;
  // With the default 2 s constant, a 0.01 s step closes 0.5% of the gap; the limit of 1 prevents
  // overshoot on long steps.
  const float k = std::min(1.0f, dt_s / config_.learn_time_constant_s);
  const float cap = config_.max_offset_rad_s;
  offset_ = offset_ + (gyro_rad_s - offset_) * k;
  offset_ = {std::clamp(offset_.x, -cap, cap), std::clamp(offset_.y, -cap, cap),
             std::clamp(offset_.z, -cap, cap)};
}

}  // namespace tiltaim
