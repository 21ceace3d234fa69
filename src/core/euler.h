#pragma once
// Euler angles in degrees, in the scene's convention: a rotation turns about z first, then about
// x, then about y, all about the fixed world axes (q = Ry · Rx · Rz).

#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

Quat from_euler_deg(Vec3 angles_deg);
// Angles from -180 to 180 degrees (x from -90 to 90); at x = ±90 the split between y and z is
// arbitrary and the rotation still round-trips.
Vec3 euler_deg(Quat q);

}  // namespace tiltaim
