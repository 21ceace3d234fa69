#pragma once
// The 2D physics backend on Box2D 2.4 (Debian libbox2d-dev).
// Supports: static and dynamic bodies, box colliders (solid or trigger) that can be disabled,
// freezing a dynamic body (it becomes static until freed), last-step contact tests between two
// colliders, circle overlap queries, and deterministic stepping (the same calls in the same order
// give the same world on the same build).
// Does not support: shapes other than boxes, joints, ray casts, contact callbacks, continuous
// collision between dynamic bodies (Box2D's bullet flag is never set).

#include <memory>

#include "core/physics/physics2d.h"
#include "core/physics/physics_slots.h"

class b2World;
class b2Body;
class b2Fixture;

namespace tiltaim {

class Box2DPhysics final : public Physics2D {
 public:
  explicit Box2DPhysics(Physics2DConfig config = {});
  ~Box2DPhysics() override;

  Body2DId create_body(const Body2DDef& def) override;
  void destroy_body(Body2DId body) override;
  bool valid(Body2DId body) const override;

  Collider2DId add_box(Body2DId body, const BoxCollider2DDef& def) override;
  void remove_collider(Collider2DId collider) override;
  bool valid(Collider2DId collider) const override;
  void set_enabled(Collider2DId collider, bool enabled) override;
  bool enabled(Collider2DId collider) const override;
  std::uint64_t user_data(Collider2DId collider) const override;

  Pose2D pose(Body2DId body) const override;
  void set_pose(Body2DId body, Pose2D pose) override;
  Vec2 velocity(Body2DId body) const override;
  void set_velocity(Body2DId body, Vec2 velocity_wu_s) override;
  void set_motion(Body2DId body, Motion2D motion) override;
  Motion2D motion(Body2DId body) const override;

  bool touching(Collider2DId a, Collider2DId b) const override;
  void overlap_circle(Vec2 centre_wu, float radius_wu,
                      std::vector<Collider2DId>& out) const override;

  void step(float dt_s) override;
  size_t body_count() const override { return bodies_.size(); }

 private:
  struct BodySlot {
    b2Body* body = nullptr;
    bool dynamic = false;  // as created; a frozen dynamic body is static in Box2D meanwhile
  };
  struct ColliderSlot {
    b2Fixture* fixture = nullptr;
    std::uint64_t user_data = 0;
    bool enabled = true;
  };

  b2Body* find_body(Body2DId id) const;
  b2Fixture* find_fixture(Collider2DId id) const;

  Physics2DConfig config_;
  std::unique_ptr<b2World> world_;
  PhysicsSlots<Body2DTag, BodySlot> bodies_;
  PhysicsSlots<Collider2DTag, ColliderSlot> colliders_;
};

}  // namespace tiltaim
