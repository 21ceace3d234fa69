/*
 * Composes local transforms into world poses by recursing up to the root, and inverts a parent's
 * pose to place an object at a given world position or rotation. The setters write only local
 * fields, so descendants move along with the object.
 */
#include "core/world_transform.h"

#include "core/game_object.h"

namespace tiltaim {
namespace {

float safe_divide(float a, float b) {
  return b != 0.0f ? a / b : 0.0f;
}

}  // namespace

WorldPose world_pose(const GameObject& object) {
  if (!object.parent()) return world_pose_under(nullptr, object.transform());
  const WorldPose parent = world_pose(*object.parent());
  return world_pose_under(&parent, object.transform());
}

WorldPose world_pose_under(const WorldPose* parent, const Transform& t) {
  if (!parent) return {t.local_position, t.local_rotation, t.local_scale};
  return {to_world(*parent, t.local_position), parent->rotation * t.local_rotation,
          scaled(parent->scale, t.local_scale)};
}

const WorldPose& ParentPoses::of(const GameObject& parent) {
  if (parent_ != &parent) {
    // One slot is reused, so a reference returned earlier shows the new parent's pose after this.
    pose_ = world_pose(parent);
    parent_ = &parent;
  }
  return pose_;
}

const WorldPose* ParentPoses::above(const GameObject& object) {
  return object.parent() ? &of(*object.parent()) : nullptr;
}

Vec3 to_world(const WorldPose& pose, Vec3 local_point) {
  return pose.position + rotate(pose.rotation, scaled(pose.scale, local_point));
}

Vec3 to_local(const WorldPose& pose, Vec3 world_point) {
  // Undoes to_world in reverse order: position, rotation, then scale. Unrotated at x 10 with scale
  // 2, world x 14 gives local 2.
  const Vec3 unrotated = rotate(inverse(pose.rotation), world_point - pose.position);
  return {safe_divide(unrotated.x, pose.scale.x), safe_divide(unrotated.y, pose.scale.y),
          safe_divide(unrotated.z, pose.scale.z)};
}

void set_world_position(GameObject& object, Vec3 position_wu) {
  object.transform().local_position =
      object.parent() ? to_local(world_pose(*object.parent()), position_wu) : position_wu;
}

void set_world_rotation(GameObject& object, Quat rotation) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  object.transform().local_rotation =
      object.parent() ? inverse(world_pose(*object.parent()).rotation) * rotation : rotation;
}

}  // namespace tiltaim
