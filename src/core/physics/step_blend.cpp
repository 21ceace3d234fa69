#include "core/physics/step_blend.h"

#include "core/game_object.h"
#include "core/physics/seen_transform.h"
#include "core/runtime.h"

namespace tiltaim {

Transform blended(const StepBlend& blend, float fraction) {
  const Vec3 from = blend.before.local_position, to = blend.after.local_position;
  return {from + (to - from) * fraction,
          slerp(blend.before.local_rotation, blend.after.local_rotation, fraction),
          blend.after.local_scale};
}

Transform drawn_transform(const GameObject& object) {
  const StepBlend* blend = object.step_blend();
  if (!blend) return object.transform();
  const FrameTime& time = object.runtime().time();
  if (blend->step != time.fixed_step_count || !same_bits(object.transform(), blend->after))
    return object.transform();
  return blended(*blend, time.fixed_fraction);
}

WorldPose drawn_world_pose(const GameObject& object) {
  if (!object.parent()) return world_pose_under(nullptr, drawn_transform(object));
  const WorldPose parent = drawn_world_pose(*object.parent());
  return world_pose_under(&parent, drawn_transform(object));
}

const WorldPose* DrawnParentPoses::above(const GameObject& object) {
  const GameObject* parent = object.parent();
  if (!parent) return nullptr;
  if (parent != parent_) {
    pose_ = drawn_world_pose(*parent);
    parent_ = parent;
  }
  return &pose_;
}

}  // namespace tiltaim
