// The 3D effects physics: the Bullet backend's explosion force and collisions, and the
// components that keep fragment objects and bodies in step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/physics/box_collider_3d.h"
#include "core/physics/physics_step.h"
#include "core/physics/rigidbody_3d.h"
#include "core/platform.h"
#include "core/project_settings.h"
#include "core/runtime.h"
#include "core/world_transform.h"
#include "platform/bullet/bullet_physics.h"

namespace tiltaim {
namespace {

constexpr float kStep_s = 0.02f;

// A 1 kg cube at rest, `half_wu` from its centre to each face.
Body3DId box_at(Physics3D& world, Vec3 at_wu, float half_wu = 0.1f) {
  Body3DDef def;
  def.pose.position_wu = at_wu;
  def.box_half_extents_wu = {half_wu, half_wu, half_wu};
  return world.create_body(def);
}

TEST(BulletPhysics, ExplosionForceFallsOffWithDistanceInsideTheRadius) {
  BulletPhysics world(Physics3DConfig{{0, 0, 0}});  // no gravity: only the push moves them
  // The nearest points of the boxes lie 1, 2.5 and 4 wu from the centre, the last one beyond.
  const Body3DId near = box_at(world, {1.1f, 0, 0});
  const Body3DId mid = box_at(world, {-2.6f, 0, 0});
  const Body3DId far = box_at(world, {0, 5.1f, 0});
  for (Body3DId b : {near, mid, far}) world.add_explosion_force(b, 400.0f, {0, 0, 0}, 5.0f);
  world.step(kStep_s);
  // Impulse = F (1 - d/r) dt on 1 kg.
  EXPECT_NEAR(world.velocity(near).x, 400.0f * 0.8f * kStep_s, 0.05f);
  EXPECT_NEAR(world.velocity(mid).x, -400.0f * 0.5f * kStep_s, 0.05f);
  EXPECT_EQ(length(world.velocity(far)), 0.0f);
  world.step(kStep_s);
  EXPECT_NEAR(world.velocity(near).x, 400.0f * 0.8f * kStep_s, 0.05f) << "a force acts once";
}

TEST(BulletPhysics, BoxesOfOneLayerCollideAndDisabledBoxesPassThrough) {
  BulletPhysics world(Physics3DConfig{{0, 0, 0}});
  const Body3DId a = box_at(world, {-1, 0, 0}, 0.25f);
  const Body3DId b = box_at(world, {1, 0, 0}, 0.25f);
  const Body3DId c = box_at(world, {-1, 3, 0}, 0.25f);
  const Body3DId d = box_at(world, {1, 3, 0}, 0.25f);
  world.set_box_enabled(c, false);
  // Push each pair at each other with 2 wu/s (a 100 N push for one 0.02 s step on 1 kg).
  world.add_explosion_force(a, 200.0f, {-2, 0, 0}, 2.0f);
  world.add_explosion_force(b, 200.0f, {2, 0, 0}, 2.0f);
  world.add_explosion_force(c, 200.0f, {-2, 3, 0}, 2.0f);
  world.add_explosion_force(d, 200.0f, {2, 3, 0}, 2.0f);
  for (int i = 0; i < 100; ++i) world.step(kStep_s);
  EXPECT_LT(world.pose(a).position_wu.x, world.pose(b).position_wu.x) << "they bounced";
  EXPECT_GT(world.pose(c).position_wu.x, world.pose(d).position_wu.x) << "they passed";
}

// A break-up makes its fragments where the block was, their boxes deep in one another: the solver
// pushes them apart within a fraction of a second, and no further than out of contact.
TEST(BulletPhysics, BoxesMadeInsideOneAnotherArePushedApart) {
  BulletPhysics world(Physics3DConfig{{0, 0, 0}});
  const Body3DId a = box_at(world, {-0.1f, 0, 0}, 0.25f);
  const Body3DId b = box_at(world, {0.1f, 0, 0}, 0.25f);
  for (int i = 0; i < 25; ++i) world.step(kStep_s);  // 0.5 s
  const float apart_wu = world.pose(b).position_wu.x - world.pose(a).position_wu.x;
  EXPECT_GT(apart_wu, 0.45f) << "out of each other, but for the collision margins";
  EXPECT_LT(apart_wu, 1.0f) << "not flung away";
}

// Boxes that start just out of reach of each other (0.05 wu apart, beyond the contact threshold)
// and close in slowly: the pair is known to the broadphase long before the boxes touch, and
// they must still meet and not pass.
TEST(BulletPhysics, BoxesThatStartJustApartAndCloseInSlowlyStillCollide) {
  BulletPhysics world(Physics3DConfig{{0, 0, 0}});
  const Body3DId a = box_at(world, {-0.275f, 0, 0}, 0.25f);
  const Body3DId b = box_at(world, {0.275f, 0, 0}, 0.25f);
  for (int i = 0; i < 10; ++i) world.step(kStep_s);  // known as a pair, not touching
  // 0.5 wu/s each, towards each other: 0.02 wu closer per step.
  world.add_explosion_force(a, 50.0f, {-0.6f, 0, 0}, 1.0f);
  world.add_explosion_force(b, 50.0f, {0.6f, 0, 0}, 1.0f);
  for (int i = 0; i < 50; ++i) world.step(kStep_s);
  EXPECT_LT(world.pose(a).position_wu.x, world.pose(b).position_wu.x - 0.4f) << "they met";
}

// Damping takes its share of the velocity every step, as Bullet's (1 - d)^t per second.
TEST(BulletPhysics, DampingSlowsAMovingBody) {
  BulletPhysics world(Physics3DConfig{{0, 0, 0}});
  Body3DDef def;
  def.linear_damping = 0.5f;
  const Body3DId body = world.create_body(def);
  world.add_explosion_force(body, 200.0f, {-1.5f, 0, 0}, 2.0f);  // 100 N at 0.5 wu: 2 wu/s
  world.step(kStep_s);
  const float start = world.velocity(body).x;
  for (int i = 0; i < 50; ++i) world.step(kStep_s);  // 1 s
  EXPECT_NEAR(world.velocity(body).x, start * 0.5f, 0.02f * start);
}

TEST(BulletPhysics, StaleHandlesReadAsInvalid) {
  BulletPhysics world;
  const Body3DId old = box_at(world, {0, 0, 0});
  world.destroy_body(old);
  const Body3DId now = box_at(world, {1, 0, 0});
  EXPECT_EQ(now.index, old.index);
  EXPECT_FALSE(world.valid(old));
  world.add_explosion_force(old, 400, {0, 0, 0}, 5);
  world.step(kStep_s);
  EXPECT_EQ(world.velocity(now).x, 0.0f);
  EXPECT_EQ(world.body_count(), 1u);
}

class Components3D : public ::testing::Test {
 protected:
  BulletPhysics world;
  ScopedPlatform scoped{[this] {
    Platform p;
    p.physics_3d = &world;
    return p;
  }()};
  Runtime rt;
  void SetUp() override { rt.set_physics_step(step_physics); }
};

TEST_F(Components3D, AFragmentFallsAndItsObjectFollowsItsBoxCentre) {
  GameObject& parent = rt.create_object("parent");
  parent.transform().local_position = {5, 0, 0};
  GameObject& frag = rt.create_object("fragment", &parent);
  frag.set_layer(kLayerParticle);
  frag.transform().local_scale = {2, 2, 2};
  auto& box = frag.add_component<BoxCollider3D>();
  box.size_wu = {0.5f, 0.5f, 0.1f};
  box.centre_wu = {0.5f, 0, 0};
  auto& rb = frag.add_component<Rigidbody3D>();
  ASSERT_TRUE(rb.body());
  EXPECT_NEAR(world.pose(rb.body()).position_wu.x, 6.0f, 1e-5f) << "5 + 2 × 0.5";
  rt.run_frames(50, kStep_s);  // 1 s
  const Vec3 at = world_pose(frag).position;
  EXPECT_NEAR(at.x, 5.0f, 1e-3f);
  EXPECT_NEAR(at.y, -0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(world.pose(rb.body()).position_wu.x - at.x, 1.0f, 1e-3f);
}

// A root fragment's pose is handed to its body only when the game moved or turned it; between such
// moves its object keeps following the body, its origin the box's centre away.
TEST_F(Components3D, ARootFragmentFollowsItsBodyAndTheGamesMovesReachTheBody) {
  GameObject& frag = rt.create_object("fragment");
  frag.add_component<BoxCollider3D>().centre_wu = {0.5f, 0, 0};
  auto& rb = frag.add_component<Rigidbody3D>();
  rt.run_frames(5, kStep_s);
  const auto body_at = [&] { return world.pose(rb.body()).position_wu; };
  EXPECT_LT(body_at().y, -0.01f) << "it fell";
  EXPECT_NEAR(body_at().x - frag.transform().local_position.x, 0.5f, 1e-5f);
  EXPECT_NEAR(body_at().y, frag.transform().local_position.y, 1e-5f);

  frag.transform().local_position = {10, 20, 30};
  rt.step(kStep_s);
  EXPECT_NEAR(body_at().x, 10.5f, 1e-4f);
  EXPECT_NEAR(body_at().y, 20.0f, 0.1f) << "one step of falling from where it was put";
  EXPECT_NEAR(body_at().z, 30.0f, 1e-4f);

  frag.transform().local_rotation = Quat::angle_axis(180.0f, {0, 1, 0});
  rt.step(kStep_s);
  EXPECT_NEAR(body_at().x, 9.5f, 1e-4f) << "the box's centre turned to the other side";
  EXPECT_NEAR(frag.transform().local_position.x, 10.0f, 1e-4f);
}

TEST_F(Components3D, TimeScaleZeroHoldsFragmentsAndDestroyingOneFreesItsBody) {
  GameObject& frag = rt.create_object("fragment");
  frag.add_component<BoxCollider3D>();
  frag.add_component<Rigidbody3D>();
  rt.run_frames(5, kStep_s);
  const Vec3 at = frag.transform().local_position;
  rt.set_time_scale(0.0f);
  rt.run_frames(20, kStep_s);
  EXPECT_EQ(frag.transform().local_position, at);
  rt.destroy(frag);
  rt.step(kStep_s);
  EXPECT_EQ(world.body_count(), 0u);
}

}  // namespace
}  // namespace tiltaim
