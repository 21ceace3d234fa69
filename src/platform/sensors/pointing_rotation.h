#pragma once
// The orientation of a phone held like a remote, screen up, from three angles in degrees:
//   yaw    turns the pointing direction to the right about the vertical;
//   pitch  raises the pointing direction;
//   roll   turns the phone about its pointing direction.
// The rotation is Ry(yaw) * Rx(-pitch) * D * Ry(roll), D = kQuarterTurnAboutX, with Ry turning
// forward towards right and Rx turning forward towards down (core/quaternion.h). All zero is the
// phone lying flat, pointing forward.

#include "core/quaternion.h"

namespace tiltaim {

Quat pointing_rotation(float yaw_deg, float pitch_deg, float roll_deg);

}  // namespace tiltaim
