#include "core/quaternion.h"

#include <cmath>

namespace tiltaim {

Quat Quat::angle_axis(float angle_deg, Vec3 axis) {
  const Vec3 n = normalised(axis);
  if (n == Vec3{}) return identity();
  // A quaternion stores half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
  const float half_rad = angle_deg * 0.5f * 0.017453292f;
  const float s = std::sin(half_rad);
  return {n.x * s, n.y * s, n.z * s, std::cos(half_rad)};
}

Quat normalised(Quat q) {
  const float len = std::sqrt(dot(q, q));
  if (len < 1e-20f) return Quat::identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quat slerp(Quat a, Quat b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  float d = dot(a, b);
  if (d < 0.0f) {  // q and -q are the same rotation: the other sign is the shorter way
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1.0f - t, wb = t;
  // Nearly the same rotation: the straight blend is as good and sin(angle) would be near 0.
  if (d < 0.9995f) {
    const float angle = std::acos(d);
    const float s = std::sin(angle);
    wa = std::sin(wa * angle) / s;
    wb = std::sin(wb * angle) / s;
  }
  return normalised(
      {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Vec3 rotate(Quat q, Vec3 v) {
  const Quat p{v.x, v.y, v.z, 0.0f};
  const Quat r = q * p * conjugate(q);
  return {r.x, r.y, r.z};
}

Quat from_basis(Vec3 r, Vec3 u, Vec3 f) {
  // Matrix m[row][col] with columns r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a component that is well away from zero. A half turn about y
  // has the diagonal -1, 1, -1, so the third branch runs with s = 4 and y = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return normalised(q);
}

Quat look_rotation(Vec3 direction, Vec3 up_hint) {
  const Vec3 forward = normalised(direction);
  if (forward == Vec3{}) return Quat::identity();
  Vec3 right = normalised(cross(up_hint, forward));
  if (right == Vec3{}) right = {1.0f, 0.0f, 0.0f};
  const Vec3 up = cross(forward, right);
  return from_basis(right, up, forward);
}

}  // namespace tiltaim
