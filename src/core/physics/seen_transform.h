#pragma once
// What a body's object looked like when the body's pose was last handed to or taken from the
// physics: its local transform and its parent's world pose (none for a root object). While both
// stay the same bit for bit, so does every pose worked out from them, so the physics step can skip
// working the pose out again for an object nothing moved. Bits, not ==: 0 and -0 compare equal
// but can turn an angle from 180° into -180°.

#include <cstring>

#include "core/transform.h"
#include "core/world_transform.h"

namespace tiltaim {

// Whether two values of plain floats are the same bit for bit (see above: not ==).
template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class SeenTransform {
 public:
  bool matches(const Transform& t, const WorldPose* parent) const {
    if (!valid_ || has_parent_ != (parent != nullptr)) return false;
    if (!same_bits(t.local_position, local_.local_position) ||
        !same_bits(t.local_rotation, local_.local_rotation) ||
        !same_bits(t.local_scale, local_.local_scale))
      return false;
    return !parent || (same_bits(parent->position, parent_.position) &&
                       same_bits(parent->rotation, parent_.rotation) &&
                       same_bits(parent->scale, parent_.scale));
  }

  void remember(const Transform& t, const WorldPose* parent) {
    local_ = t;
    has_parent_ = parent != nullptr;
    if (parent) parent_ = *parent;
    valid_ = true;
  }

  void forget() { valid_ = false; }

 private:
  Transform local_;
  WorldPose parent_;
  bool has_parent_ = false;
  bool valid_ = false;
};

}  // namespace tiltaim
