#pragma once
// A phone whose true attitude the test turns with body rates; its motion reader reports what
// ideal sensors on it would, plus an optional gyro offset.

#include <memory>
#include <string>

#include "core/quaternion.h"
#include "platform/sensors/motion_reader.h"

namespace tiltaim {

struct SimulatedPhone {
  static constexpr float kGravity_m_s2 = 9.80665f;

  Quat attitude;           // device to east-north-up
  Vec3 rate_rad_s;         // body rate over the latest step
  Vec3 gyro_offset_rad_s;  // added to every gyro reading
  bool fail_reads = false;

  // Turns the phone at `rate_rad_s` (device frame) for `dt_s`.
  void turn(Vec3 rate_rad_s_, float dt_s) {
    rate_rad_s = rate_rad_s_;
    attitude =
        normalised(attitude * Quat::angle_axis(length(rate_rad_s) * dt_s * 57.29578f, rate_rad_s));
  }
  MotionSample sample() const {
    return {rate_rad_s + gyro_offset_rad_s,
            rotate(conjugate(attitude), {0.0f, 0.0f, kGravity_m_s2})};
  }
};

// A reader over a phone that the test keeps (it must outlive the reader).
class SimulatedReader final : public MotionReader {
 public:
  explicit SimulatedReader(const SimulatedPhone& phone) : phone_(phone) {}
  std::string description() const override { return "simulated phone"; }
  Result<MotionSample> read() override {
    if (phone_.fail_reads) return Error{"the simulated sensor is gone"};
    return phone_.sample();
  }

 private:
  const SimulatedPhone& phone_;
};

}  // namespace tiltaim
