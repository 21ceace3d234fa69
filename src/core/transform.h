#pragma once

#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

// Local transform relative to the parent object, in world units.
struct Transform {
  Vec3 local_position;
  Quat local_rotation;
  Vec3 local_scale{1.0f, 1.0f, 1.0f};
};

}  // namespace tiltaim
