#pragma once
// A body of the 3D effects physics (core/physics/physics3d.h) on its object, shaped by the object's
// BoxCollider3D when it has an enabled one (add the collider first; one added later rebuilds the
// body at rest; its size and centre are read when the body is made). While live, its body exists in
// the installed effects physics; the physics step writes the body's pose back into the object's
// transform, and an object moved by anything else is moved in the physics before the next step.
// Without an installed effects physics the component does nothing.

#include <cstddef>

#include "core/component.h"
#include "core/physics/live_list.h"
#include "core/physics/physics3d.h"
#include "core/physics/seen_transform.h"
#include "core/physics/step_blend.h"

namespace tiltaim {

class Rigidbody3D : public Component {
  TILTAIM_COMPONENT(Rigidbody3D)
 public:
  // Set before the component wakes.
  float mass_kg = 1.0f;
  float linear_damping = 0.0f;  // fraction of velocity lost per second
  float angular_damping = 0.05f;

  // See Physics3D::add_explosion_force; world units and newtons.
  void add_explosion_force(float force_n, Vec3 centre_wu, float radius_wu);
  Vec3 velocity() const;
  Body3DId body() const { return body_; }

  // --- for the collider and the physics step ---
  void rebuild();
  void set_box_enabled(bool enabled);
  void push_pose();
  // Writes the body's pose into the object after a step, and the move into the object's step
  // blend, so it is drawn between this step and the last.
  void pull_pose();

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class LiveList<Rigidbody3D>;
  void release();
  // The body's centre of mass for the object's current transform, and the box's centre in the
  // object's frame (scaled) that separates them.
  Pose3D centre_pose(Vec3& offset_wu) const;
  // Notes the transform synced_ was worked out from (a root object's only).
  void remember_transform();

  Physics3D* world_ = nullptr;
  Body3DId body_;
  Vec3 offset_wu_;      // centre of mass from the object's origin, in the object's rotated frame
  Pose3D synced_;       // the body's pose as last handed to or taken from the physics
  SeenTransform seen_;  // what synced_ was worked out from
  // The world scale the body was made at, and whether offset_wu_ still is the box's centre
  // (false once the box was turned off or on since).
  Vec3 built_scale_;
  bool offset_current_ = false;
  StepBlend blend_;  // the object's, while the component is live
  size_t live_slot_ = 0;
};

}  // namespace tiltaim
