#pragma once
// Drawing between the last two physics states. The physics steps at a fixed rate (0.02 s of
// scaled time) while frames come at the window's rate, so a frame mostly falls between two
// steps. Drawn where the last step left them, bodies would stand still in every frame without a
// step (at 60 fps one frame in six shows the last picture again) and move in uneven strides in
// the others (at 144 fps two or three frames a step). Instead, an object that the last step moved
// keeps its local transform from before and after that step, and is drawn
// FrameTime::fixed_fraction of the way from the one to the other: positions along the line,
// rotations along the shorter arc at a steady rate. The picture trails the physics by less than
// one step and moves in every frame.
//
// The object's transform itself stays the physics' state: game logic, physics queries and the
// steps' determinism never see the blend. An object is drawn at its own transform when the last
// step did not move it (a frozen or resting body, or any frame after the step that froze it) or
// when anything else moved it since that step (a teleport shows at once). Scale is never blended.

#include <cstdint>

#include "core/transform.h"
#include "core/world_transform.h"

namespace tiltaim {

class GameObject;

// One physics step's move of an object, set by the object's body (Rigidbody2D, Rigidbody3D).
struct StepBlend {
  Transform before;        // the local transform before the step
  Transform after;         // the local transform the step wrote
  std::int64_t step = -1;  // FrameTime::fixed_step_count of that step

  void record(const Transform& from, const Transform& to, std::int64_t step_count) {
    before = from;
    after = to;
    step = step_count;
  }
};

// The transform `blend` gives at `fraction` (0: before, 1: after), keeping `after`'s scale.
Transform blended(const StepBlend& blend, float fraction);

// The local transform `object` is drawn with this frame.
Transform drawn_transform(const GameObject& object);
// Its world pose as drawn this frame: its chain's drawn transforms composed.
WorldPose drawn_world_pose(const GameObject& object);

// The drawn world poses of parents for a walk over many objects (the field's blocks share one
// parent), each worked out once, as ParentPoses does for the physics' poses.
class DrawnParentPoses {
 public:
  // `object`'s parent's drawn world pose, or nullptr for a root object.
  const WorldPose* above(const GameObject& object);

 private:
  const GameObject* parent_ = nullptr;
  WorldPose pose_;
};

}  // namespace tiltaim
