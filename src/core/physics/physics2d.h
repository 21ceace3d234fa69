#pragma once
// The 2D physics of the play field, behind one interface (the Box2D backend lives in
// platform/box2d/). Feature code reaches it through the Rigidbody2D and BoxCollider2D components
// (core/physics/); only those components and the physics step talk to this interface.
//
// Units and frame: lengths are world units (wu), the units of the scene's object positions;
// x right, y up, angles in degrees counter-clockwise (a positive angle turns +x towards +y),
// velocities wu/s, gravity wu/s², densities kg per wu². The backend's solver is tuned for bodies
// from 0.1 to 10 wu across; the mini-game's blocks are 1 to 4 wu.
//
// Time: the world moves only inside step(), which the runtime calls once per fixed step of scaled
// time (so nothing moves while the time scale is 0).

#include <cstdint>
#include <vector>

#include "core/physics/physics_id.h"
#include "core/vector.h"

namespace tiltaim {

struct Body2DTag;
struct Collider2DTag;
using Body2DId = PhysicsId<Body2DTag>;
using Collider2DId = PhysicsId<Collider2DTag>;

enum class BodyType2D {
  Static,   // never moves; other bodies rest on it
  Dynamic,  // moved by gravity, contacts and velocity
};

// Frozen: held where it is, as solid as a static body (no movement along x or y, no rotation).
enum class Motion2D { Free, Frozen };

// Solid colliders push each other apart; a trigger only reports contacts and overlaps.
enum class ColliderKind { Solid, Trigger };

struct Pose2D {
  Vec2 position_wu;
  float angle_deg = 0.0f;
};

struct Body2DDef {
  BodyType2D type = BodyType2D::Dynamic;
  Pose2D pose;
  float gravity_scale = 1.0f;   // multiplies the world's gravity
  float linear_damping = 0.0f;  // 1/s
};

struct BoxCollider2DDef {
  Vec2 half_extents_wu{0.5f, 0.5f};  // half the box's width and height
  Vec2 offset_wu;                    // the box's centre in the body's frame
  float density = 1.0f;              // kg per wu²
  float friction = 0.4f;             // Coulomb coefficient, 0 to 1
  float restitution = 0.0f;          // bounce, 0 (none) to 1
  ColliderKind kind = ColliderKind::Solid;
  std::uint64_t user_data = 0;  // handed back by user_data(); the components keep their key here
};

struct Physics2DConfig {
  Vec2 gravity_wu_s2{0.0f, -9.81f};  // wu/s²
  int velocity_iterations = 8;       // solver passes per step; more is stiffer and slower
  int position_iterations = 3;
};

class Physics2D {
 public:
  virtual ~Physics2D() = default;

  virtual Body2DId create_body(const Body2DDef& def) = 0;
  // Also removes the body's colliders. An invalid handle is ignored.
  virtual void destroy_body(Body2DId body) = 0;
  virtual bool valid(Body2DId body) const = 0;

  // The null handle when the body is invalid.
  virtual Collider2DId add_box(Body2DId body, const BoxCollider2DDef& def) = 0;
  virtual void remove_collider(Collider2DId collider) = 0;
  virtual bool valid(Collider2DId collider) const = 0;
  // A disabled collider takes part in no contact and no query until it is enabled again; the
  // bodies resting on it are woken, so they fall in the next step.
  virtual void set_enabled(Collider2DId collider, bool enabled) = 0;
  virtual bool enabled(Collider2DId collider) const = 0;
  virtual std::uint64_t user_data(Collider2DId collider) const = 0;

  // Invalid handles read as a zero pose and velocity, and writes to them are ignored.
  virtual Pose2D pose(Body2DId body) const = 0;
  // Moves the body at once (no sweep), keeping its velocity.
  virtual void set_pose(Body2DId body, Pose2D pose) = 0;
  virtual Vec2 velocity(Body2DId body) const = 0;  // wu/s
  virtual void set_velocity(Body2DId body, Vec2 velocity_wu_s) = 0;
  // Freezing a dynamic body stops it and holds it; freeing it lets it move again from rest.
  virtual void set_motion(Body2DId body, Motion2D motion) = 0;
  virtual Motion2D motion(Body2DId body) const = 0;

  // Whether the two colliders touched (overlapped, for a trigger) in the last step.
  virtual bool touching(Collider2DId a, Collider2DId b) const = 0;
  // Appends every enabled collider (solid or trigger) that overlaps the circle, in the backend's
  // order, which is the same for the same world.
  virtual void overlap_circle(Vec2 centre_wu, float radius_wu,
                              std::vector<Collider2DId>& out) const = 0;

  // Advances the world by `dt_s` seconds.
  virtual void step(float dt_s) = 0;
  virtual size_t body_count() const = 0;
};

}  // namespace tiltaim
