#pragma once
// Unit quaternions (x, y, z, w) in 32-bit floats. The product a * b is the Hamilton product and
// applies b first, then a; a vector v is rotated by q as q v q^-1. In the world frame (x right,
// y up, z forward) a positive turn about y carries forward (0,0,1) towards (1,0,0), and a
// positive turn about x carries forward towards (0,-1,0).

#include "core/vector.h"

namespace tiltaim {

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quat identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  // angle in degrees, axis need not be normalised (a zero axis gives identity).
  static Quat angle_axis(float angle_deg, Vec3 axis);

  friend constexpr bool operator==(Quat a, Quat b) = default;
};

constexpr Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

constexpr Quat conjugate(Quat q) {
  return {-q.x, -q.y, -q.z, q.w};
}

// For a unit quaternion the inverse is its conjugate; callers keep their quaternions unit.
constexpr Quat inverse(Quat q) {
  return conjugate(q);
}

constexpr float dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat normalised(Quat q);

// The rotation a fraction t of the way from a to b along the shorter arc, turning at a steady
// rate (spherical linear interpolation): a at t <= 0, b at t >= 1.
Quat slerp(Quat a, Quat b, float t);

// q v q^-1 for a unit quaternion q.
Vec3 rotate(Quat q, Vec3 v);

// The rotation whose matrix has the columns right, up', forward (in that order), with
// forward = normalise(direction), right = normalise(up_hint x forward), up' = forward x right.
// When direction and hint are parallel, right falls back to (1,0,0) so the result stays continuous
// with the nearby non-degenerate cases.
Quat look_rotation(Vec3 direction, Vec3 up_hint);

// Rotation matrix columns to quaternion (the numerically stable branch form).
Quat from_basis(Vec3 right, Vec3 up, Vec3 forward);

}  // namespace tiltaim
