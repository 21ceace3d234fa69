#pragma once
// A body of the 2D physics (core/physics/physics2d.h) on its object. While the component is active
// and enabled its body exists in the installed 2D physics, made at the object's world position and
// turn about z; the physics step (physics_step.h) moves a dynamic body and writes its pose back
// into the object's transform (x, y and the turn about z; z is kept), and an object moved by
// anything else is moved in the physics before the next step. Without an installed 2D physics
// the component does nothing and reads as at rest.

#include <cstddef>

#include "core/component.h"
#include "core/physics/live_list.h"
#include "core/physics/physics2d.h"
#include "core/physics/seen_transform.h"
#include "core/physics/step_blend.h"
#include "core/quaternion.h"

namespace tiltaim {

// FreezeAll: no movement along x or y and no rotation; the body holds still but stays solid.
enum class Constraints2D { None, FreezeAll };

class Rigidbody2D : public Component {
  TILTAIM_COMPONENT(Rigidbody2D)
 public:
  // Set before the component wakes (in a template or scene builder).
  BodyType2D body_type = BodyType2D::Dynamic;
  float gravity_scale = 1.0f;

  Constraints2D constraints() const { return constraints_; }
  void set_constraints(Constraints2D constraints);
  Vec2 velocity() const;  // wu/s
  void set_velocity(Vec2 velocity_wu_s);

  // The body, made at once if the component is live and a 2D physics is installed; the null
  // handle otherwise.
  Body2DId body();
  Physics2D* world() const { return world_; }

  // --- for the physics step (its parent poses, core/world_transform.h) ---
  // Moves the body to the object when something else moved the object since the last step.
  void push_pose(ParentPoses& parents);
  // Writes a dynamic body's pose into the object after a step, and the move into the object's
  // step blend, so it is drawn between this step and the last.
  void pull_pose(ParentPoses& parents);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  void release();

  Physics2D* world_ = nullptr;  // the physics the body lives in
  Body2DId body_;
  Constraints2D constraints_ = Constraints2D::None;
  Pose2D synced_;       // the object's pose as last handed to or taken from the body
  SeenTransform seen_;  // what synced_ was worked out from
  // The last turn written into the object: from the body's angle (degrees) and the parent's
  // rotation (identity without a parent), the local rotation it gave and the angle the object read
  // back. A falling block keeps its angle: the same inputs give the same rotation, bit for bit.
  struct Turn {
    float body_angle_deg = 0.0f;
    Quat parent_rotation;
    bool parented = false;
    Quat local_rotation;
    float read_back_deg = 0.0f;
  };
  Turn turn_;
  bool turn_known_ = false;
  StepBlend blend_;       // the object's, while the component is live
  size_t live_slot_ = 0;  // in LiveList<Rigidbody2D>
  friend class LiveList<Rigidbody2D>;
};

// Turn about z of a rotation, degrees counter-clockwise: the angle of its rotated x axis.
float angle_about_z_deg(Quat rotation);

}  // namespace tiltaim
