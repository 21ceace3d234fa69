#pragma once
// The 3D rigid-body backend on Bullet 3 (Debian libbullet-dev, single precision).
// Supports: dynamic bodies with a box collider (or none), collision groups and masks, disabling a
// body's box, explosion forces, deterministic stepping (one Bullet step of the given length per
// call, no interpolation sub-steps), poses and velocities.
// Does not support: static or kinematic bodies, shapes other than boxes, joints, queries, contact
// reports, continuous collision (fast bodies may pass through thin ones within one step). Bodies
// never sleep, so a body pushed by a force always moves.

#include <memory>

#include "core/physics/physics3d.h"
#include "core/physics/physics_slots.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionShape;

namespace tiltaim {

class BulletPhysics final : public Physics3D {
 public:
  explicit BulletPhysics(Physics3DConfig config = {});
  ~BulletPhysics() override;

  Body3DId create_body(const Body3DDef& def) override;
  void destroy_body(Body3DId body) override;
  bool valid(Body3DId body) const override;

  Pose3D pose(Body3DId body) const override;
  void set_pose(Body3DId body, Pose3D pose) override;
  Vec3 velocity(Body3DId body) const override;
  void set_box_enabled(Body3DId body, bool enabled) override;
  void add_explosion_force(Body3DId body, float force_n, Vec3 centre_wu, float radius_wu) override;

  void step(float dt_s) override;
  size_t body_count() const override { return bodies_.size(); }

 private:
  struct BodySlot {
    btRigidBody* body = nullptr;
    btCollisionShape* shape = nullptr;  // owned; nullptr for a body without a box
    Vec3 half_extents_wu;
    std::uint32_t group = 0;
    std::uint32_t mask = 0;
  };

  void free_slot(BodySlot& slot);

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btCollisionShape> no_shape_;  // shared by every body without a box
  PhysicsSlots<Body3DTag, BodySlot> bodies_;
};

}  // namespace tiltaim
