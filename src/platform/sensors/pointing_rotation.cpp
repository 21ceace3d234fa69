/*
 * Builds a held phone's orientation as a product of four rotations, the rightmost acting first:
 * roll, quarter turn, pitch, then yaw.
 */
#include "platform/sensors/pointing_rotation.h"

#include "core/head_tracking.h"

namespace tiltaim {

Quat pointing_rotation(float yaw_deg, float pitch_deg, float roll_deg) {
  constexpr Vec3 kX{1.0f, 0.0f, 0.0f};
  constexpr Vec3 kY{0.0f, 1.0f, 0.0f};
  return normalised(Quat::angle_axis(yaw_deg, kY) * Quat::angle_axis(-pitch_deg, kX) *
                    kQuarterTurnAboutX * Quat::angle_axis(roll_deg, kY));
}

}  // namespace tiltaim
