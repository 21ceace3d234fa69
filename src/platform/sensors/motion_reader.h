#pragma once
// A source of raw motion-sensor readings (gyroscope and accelerometer) for the motion fusion.
// Readers report the latest value of each sensor when asked; the caller timestamps them.

#include <string>

#include "core/result.h"
#include "core/vector.h"

namespace tiltaim {

// Standard gravity, m/s²: the acceleration magnitude of a phone at rest.
inline constexpr float kStandardGravity_m_s2 = 9.80665f;

// One reading in the phone's device frame: x right, y towards the top edge, z out of the screen
// (right-handed).
struct MotionSample {
  // Counter-clockwise positive, seen from the positive end of each axis, radians per second.
  Vec3 angular_velocity_rad_s;
  // Metres per second squared, gravity included: a phone at rest reads 9.81 pointing away from
  // the ground (lying flat, screen up: (0, 0, +9.81)).
  Vec3 acceleration_m_s2;
};

class MotionReader {
 public:
  virtual ~MotionReader() = default;

  // What is read, for messages: "SDL sensors", "IIO iio:device0 (gyroscope) ...".
  virtual std::string description() const = 0;
  // The latest reading, or a line saying what could not be read.
  virtual Result<MotionSample> read() = 0;
};

}  // namespace tiltaim
