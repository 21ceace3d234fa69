#pragma once
// Where objects are in the world: each object's local transform composed up its parent chain.
// A point p of an object's own frame is at parent_world(position + rotation · (scale ∘ p)).
// Scales compose per axis, which is exact as long as no object is rotated under a parent with a
// non-uniform scale (the scenes never do that: scaled objects are leaves).

#include "core/quaternion.h"
#include "core/transform.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;

struct WorldPose {
  Vec3 position;        // world units
  Quat rotation;        // world frame
  Vec3 scale{1, 1, 1};  // per axis, the product of the chain's local scales
};

WorldPose world_pose(const GameObject& object);
// The world pose of an object with the local transform `local` under a parent whose world pose is
// `parent` (nullptr: a root object); the same figures as world_pose, from a parent pose at hand.
WorldPose world_pose_under(const WorldPose* parent, const Transform& local);
// A point of the object's own frame (world units before its scale) in the world frame.
Vec3 to_world(const WorldPose& pose, Vec3 local_point);
// A world point in the frame of `pose` (the inverse of to_world; a zero scale axis maps to 0).
Vec3 to_local(const WorldPose& pose, Vec3 world_point);

// Moves or turns the object so that its world position or rotation becomes the given one,
// whatever its parents are.
void set_world_position(GameObject& object, Vec3 position_wu);
void set_world_rotation(GameObject& object, Quat rotation);

// The world poses of parents for a walk over many objects (the physics step's: the field's blocks
// share one parent), each worked out once instead of up its chain for every object. A pose stays
// right while nothing moves the parent or its ancestors: forget() before each walk and after moving
// an object that has children. Only the last parent asked for is kept.
class ParentPoses {
 public:
  const WorldPose& of(const GameObject& parent);
  // The world pose of `object`'s parent, or nullptr for a root object (world_pose_under's form).
  const WorldPose* above(const GameObject& object);
  void forget() { parent_ = nullptr; }

 private:
  const GameObject* parent_ = nullptr;
  WorldPose pose_;
};

// Multiplies per axis.
constexpr Vec3 scaled(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace tiltaim
