#pragma once
// Where objects are in the world: each object's local transform composed up its parent chain.
// A point p of an object's own frame is at parent_world(position + rotation · (scale ∘ p)).
// Scales compose per axis, which is exact as long as no object is rotated under a parent with a
// non-uniform scale (the scenes never do that: scaled objects are leaves).

#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;

struct WorldPose {
  Vec3 position;        // world units
  Quat rotation;        // world frame
  Vec3 scale{1, 1, 1};  // per axis, the product of the chain's local scales
};

WorldPose world_pose(const GameObject& object);
// A point of the object's own frame (world units before its scale) in the world frame.
Vec3 to_world(const WorldPose& pose, Vec3 local_point);
// A world point in the frame of `pose` (the inverse of to_world; a zero scale axis maps to 0).
Vec3 to_local(const WorldPose& pose, Vec3 world_point);

// Moves or turns the object so that its world position or rotation becomes the given one,
// whatever its parents are.
void set_world_position(GameObject& object, Vec3 position_wu);
void set_world_rotation(GameObject& object, Quat rotation);

// Multiplies per axis.
constexpr Vec3 scaled(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace tiltaim
