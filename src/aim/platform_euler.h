#pragma once
// The platform's Euler convention, for the aim conversion: q = Ry(Y) * Rx(X) * Rz(Z) about fixed
// axes (z first, then x, then y). Angles come out in degrees in [-0.0057296, 359.99426]: values
// just below 0 (up to -0.0001 rad) are let through as they are.

#include "core/quaternion.h"

namespace tiltaim {

struct EulerAnglesDeg {
  float x = 0.0f;  // X = asin(2(xw - yz)): positive when forward turns downwards
  float z = 0.0f;  // Z = atan2(2(xy + zw), 1 - 2(x² + z²)): positive when right turns upwards
};

// Y is not needed by the aim and is not computed. At X = ±90 degrees the decomposition is
// degenerate; the asin argument is clamped so that case gives ±90 rather than NaN.
EulerAnglesDeg platform_euler_deg(Quat q);

// Brings an angle in degrees into the convention's range: below -0.0057296 gets 360 added, above
// 359.99426 gets 360 subtracted (once; atan2 and asin results need no more).
float wrap_platform_angle_deg(float angle_deg);

}  // namespace tiltaim
