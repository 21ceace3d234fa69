#pragma once
// The 3D rigid bodies of short-lived effects (the break-up fragments), behind one interface (the
// Bullet backend lives in platform/bullet/). They share nothing with the 2D physics: fragments
// collide with each other, never with the play field's blocks. Feature code reaches them through
// the Rigidbody3D and BoxCollider3D components (core/physics/).
//
// Units and frame: world units (wu) and the world frame of the scene (x right, y up, z forward,
// left-handed), masses kg, forces N (kg·wu/s²), velocities wu/s. A body's origin is its centre of
// mass. The world moves only inside step(), once per fixed step of scaled time.

#include <cstdint>

#include "core/physics/physics_id.h"
#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

struct Body3DTag;
using Body3DId = PhysicsId<Body3DTag>;

struct Pose3D {
  Vec3 position_wu;
  Quat rotation;
};

struct Body3DDef {
  Pose3D pose;                                 // of the centre of mass
  float mass_kg = 1.0f;                        // above 0
  bool has_box = true;                         // false: a body that falls but touches nothing
  Vec3 box_half_extents_wu{0.5f, 0.5f, 0.5f};  // around the centre of mass, in the body's frame
  float linear_damping = 0.0f;                 // fraction of velocity lost per second, 0 to 1
  float angular_damping = 0.05f;               // the same for spin
  // Two bodies collide when each one's group is in the other's mask (bit per named layer).
  std::uint32_t collision_group = 1;
  std::uint32_t collision_mask = 0xFFFFFFFFu;
};

struct Physics3DConfig {
  Vec3 gravity_wu_s2{0.0f, -9.81f, 0.0f};
};

class Physics3D {
 public:
  virtual ~Physics3D() = default;

  virtual Body3DId create_body(const Body3DDef& def) = 0;
  virtual void destroy_body(Body3DId body) = 0;  // an invalid handle is ignored
  virtual bool valid(Body3DId body) const = 0;

  // Invalid handles read as a zero pose and velocity, and writes to them are ignored.
  virtual Pose3D pose(Body3DId body) const = 0;
  virtual void set_pose(Body3DId body, Pose3D pose) = 0;
  virtual Vec3 velocity(Body3DId body) const = 0;
  // A body whose box is disabled touches nothing but still falls.
  virtual void set_box_enabled(Body3DId body, bool enabled) = 0;

  // An explosion at `centre_wu`: a force of `force_n` scaled by 1 - d / radius (nothing at or
  // beyond the radius), where d is the distance from the centre to the body's nearest point (its
  // centre of mass for a body without a box, or when the centre lies inside its box), pushing
  // along the line from the centre to that point and applied there, so an off-centre push also
  // spins the body. It acts as a force over the next step (impulse = force × step length).
  virtual void add_explosion_force(Body3DId body, float force_n, Vec3 centre_wu,
                                   float radius_wu) = 0;

  // Advances the world by `dt_s` seconds.
  virtual void step(float dt_s) = 0;
  virtual size_t body_count() const = 0;
};

}  // namespace tiltaim
