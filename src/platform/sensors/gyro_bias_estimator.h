#pragma once
// Learns the gyroscope's zero-rate offset while the phone lies still. The accelerometer can
// correct drift about the two horizontal axes only; drift about the vertical (the aim's yaw) is
// unobservable without a compass, so an uncorrected offset of 0.02 rad/s walks the pointer by
// more than a degree per second. While the phone rests, the mean gyro reading is that offset.
//
// Hazard: a slow, steady turn below the rest threshold lasting longer than the rest window is
// partly learnt as offset; the threshold and the cap keep the error of such a case small.

#include "core/vector.h"

namespace tiltaim {

struct GyroBiasConfig {
  // Readings closer than this to the current offset count as resting, rad/s (default 0.04, about
  // 2.3 degrees per second).
  float rest_rate_rad_s = 0.04f;
  // The acceleration must stay this close to standard gravity, m/s² (default 0.4).
  float rest_gravity_tolerance_m_s2 = 0.4f;
  // Rest must last this long before learning starts, seconds (default 1).
  float rest_time_s = 1.0f;
  // Time constant of the learning, seconds (default 2).
  float learn_time_constant_s = 2.0f;
  // The learnt offset stays within this on each axis, rad/s (default 0.1).
  float max_offset_rad_s = 0.1f;
};

class GyroBiasEstimator {
 public:
  explicit GyroBiasEstimator(GyroBiasConfig config = {}) : config_(config) {}

  // Feeds one reading lasting `dt_s` seconds.
  void update(Vec3 gyro_rad_s, Vec3 accel_m_s2, float dt_s);
  // The learnt offset, rad/s, device frame; subtract it from the readings.
  Vec3 offset_rad_s() const { return offset_; }
  bool resting() const { return rest_s_ >= config_.rest_time_s; }

 private:
  GyroBiasConfig config_;
  Vec3 offset_;
  float rest_s_ = 0.0f;
};

}  // namespace tiltaim
