#pragma once
// Attitude from a gyroscope and an accelerometer: a Mahony complementary filter. The gyroscope is
// integrated; the accelerometer's gravity direction pulls the two tilt axes back with a
// proportional and an integral term (the integral learns the tilt axes' gyro offset while the
// phone moves), and a rest estimator (gyro_bias_estimator.h) learns the offset of all three axes
// while the phone lies still, taking over from the integral term. Without a compass the heading
// starts at 0 (the device's top edge taken as north) and is held by the gyroscope alone; the aim's
// calibration makes the heading irrelevant.
//
// Frames: readings in the device frame (x right, y top edge, z out of the screen); the attitude
// rotates device vectors into the world frame east-north-up. Both right-handed.

#include "core/quaternion.h"
#include "platform/sensors/gyro_bias_estimator.h"
#include "platform/sensors/motion_reader.h"

namespace tiltaim {

struct MahonyConfig {
  // How fast the accelerometer pulls the tilt back, 1/s (default 1: about a second).
  float proportional_gain = 1.0f;
  // How fast the tilt error is learnt as gyro offset, 1/s² (default 0.05).
  float integral_gain = 0.05f;
  // The integral term stays within this on each axis, rad/s (default 0.1).
  float max_integral_rad_s = 0.1f;
  // Accelerations farther than this from standard gravity are not trusted as "down" (the phone
  // is being shaken), m/s² (default 3).
  float gravity_tolerance_m_s2 = 3.0f;
  GyroBiasConfig bias;
};

class MahonyFilter {
 public:
  explicit MahonyFilter(MahonyConfig config = {}) : config_(config), bias_(config.bias) {}

  // Starts from the tilt that the accelerometer shows, heading 0. A zero acceleration starts
  // flat, screen up.
  void reset(Vec3 accel_m_s2);
  // Integrates one reading that lasted `dt_s` seconds (> 0).
  void update(const MotionSample& sample, float dt_s);

  bool started() const { return started_; }
  // Device to east-north-up, unit.
  Quat attitude() const { return attitude_; }
  // The gyro offset currently subtracted (rest estimate plus integral term), rad/s.
  Vec3 gyro_offset_rad_s() const { return bias_.offset_rad_s() - integral_; }

 private:
  MahonyConfig config_;
  GyroBiasEstimator bias_;
  Quat attitude_;
  Vec3 integral_;
  bool started_ = false;
};

}  // namespace tiltaim
