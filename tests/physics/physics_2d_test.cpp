// The 2D physics: the Box2D backend through the interface, and the components that keep objects
// and bodies in step, driven by the runtime's fixed steps.
#include <gtest/gtest.h>

#include <cmath>

#include "core/physics/box_collider_2d.h"
#include "core/physics/physics_step.h"
#include "core/physics/rigidbody_2d.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/world_transform.h"
#include "platform/box2d/box2d_physics.h"

namespace tiltaim {
namespace {

// 50 steps make one second, so loops written as step counts convert easily: 150 steps are 3 s.
constexpr float kStep_s = 0.02f;

// A floor whose top is at y = 0 and a 1 wu box dropped from `height_wu`.
struct Field {
  // The world must stay the first member, because the initialisers of the floor's body and box
  // below already use it.
  Box2DPhysics world;
  Body2DId floor = world.create_body({BodyType2D::Static, {{0, -0.5f}, 0}});
  Collider2DId floor_box = world.add_box(floor, [] {
    BoxCollider2DDef def;
    // Half extents, so the box is 40 wu wide and 1 wu high; centred at y = -0.5 it spans -1 to 0.
    def.half_extents_wu = {20, 0.5f};
    return def;
  }());

  // The defaults do the work here: a default body is free to fall and a default box has half
  // extents of 0.5 wu, so a box at rest on the floor has its centre at y = 0.5.
  Body2DId drop(Vec2 at_wu) {
    Body2DDef def;
    def.pose.position_wu = at_wu;
    const Body2DId b = world.create_body(def);
    world.add_box(b, {});
    return b;
  }
  void run(float seconds) {
    // The step count is truncated, so a time that is not a whole number of steps loses its
    // remainder; 0.5 s gives 25 steps.
    for (int i = 0; i < static_cast<int>(seconds / kStep_s); ++i) world.step(kStep_s);
  }
};

TEST(Box2DPhysics, ABoxFallsUnderGravityAndComesToRestOnTheFloor) {
  Field f;
  const Body2DId box = f.drop({0, 5});
  // After half a second the box has fallen a little over 1 wu of the 4.5 wu below it, so the speed
  // is read while it is still in the air.
  f.run(0.5f);
  EXPECT_LT(f.world.velocity(box).y, -4.0f) << "about g × 0.5 s";
  f.run(3.0f);
  EXPECT_NEAR(f.world.pose(box).position_wu.y, 0.5f, 0.02f);
  EXPECT_LT(std::hypot(f.world.velocity(box).x, f.world.velocity(box).y), 0.01f);
}

TEST(Box2DPhysics, ATriggerReportsTouchingWithoutHoldingAnythingUp) {
  Field f;
  // The zone spans y = 1.5 to 2.5, between the box's start and the floor, so the box has to cross
  // it on the way down.
  const Body2DId zone = f.world.create_body({BodyType2D::Static, {{0, 2}, 0}});
  BoxCollider2DDef zone_def;
  zone_def.half_extents_wu = {5, 0.5f};
  zone_def.kind = ColliderKind::Trigger;
  const Collider2DId zone_box = f.world.add_box(zone, zone_def);
  const Body2DId box = f.drop({0, 5});
  // `drop()` returns only the body, so the collider's handle is fetched with a small query at the
  // box's centre, before anything moves.
  std::vector<Collider2DId> at_start;
  f.world.overlap_circle({0, 5}, 0.1f, at_start);
  ASSERT_EQ(at_start.size(), 1u);
  const Collider2DId box_collider = at_start[0];

  bool touched_while_passing = false;
  for (int i = 0; i < 150; ++i) {
    f.world.step(kStep_s);
    // The box is inside the zone for only part of the fall, so touching is asked after each step
    // and the answers are gathered; a single check at the end would miss it.
    touched_while_passing |= f.world.touching(zone_box, box_collider);
  }
  EXPECT_TRUE(touched_while_passing);
  EXPECT_NEAR(f.world.pose(box).position_wu.y, 0.5f, 0.02f) << "fell through the trigger";
  EXPECT_FALSE(f.world.touching(zone_box, box_collider)) << "now below it";
  EXPECT_TRUE(f.world.touching(f.floor_box, box_collider));
}

TEST(Box2DPhysics, CircleQueriesFindEnabledOverlapsOnly) {
  Field f;
  f.drop({0, 3});
  f.drop({3, 3});
  std::vector<Collider2DId> found;
  // No step has run, so the boxes are exactly where they were put. The circle spans x = 0.4 to
  // 1.6, the first box ends at 0.5 and the second begins at 2.5.
  f.world.overlap_circle({1.0f, 3}, 0.6f, found);
  ASSERT_EQ(found.size(), 1u) << "reaches a's edge at x = 0.5, not b's at 2.5";
  const Collider2DId a_box = found[0];
  found.clear();
  // This circle spans x = 0.4 to 2.6 and so reaches into both boxes.
  f.world.overlap_circle({1.5f, 3}, 1.1f, found);
  EXPECT_EQ(found.size(), 2u);
  f.world.set_enabled(a_box, false);
  found.clear();
  // The same circle as before, with no step in between: disabling takes effect on queries at once.
  f.world.overlap_circle({1.5f, 3}, 1.1f, found);
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  f.world.overlap_circle({1.0f, 3}, 0.0f, found);
  EXPECT_TRUE(found.empty()) << "a zero radius finds nothing";
}

TEST(Box2DPhysics, DisablingTheBoxUnderneathLetsTheUpperOneFallInTheNextStep) {
  Field f;
  const Body2DId lower = f.drop({0, 0.5f});
  const Body2DId upper = f.drop({0, 1.5f});
  f.run(3.0f);  // both asleep by now
  std::vector<Collider2DId> found;
  // The lower box spans y = 0 to 1, so this circle around its centre cannot reach the upper one.
  f.world.overlap_circle(f.world.pose(lower).position_wu, 0.1f, found);
  ASSERT_EQ(found.size(), 1u);
  f.world.set_enabled(found[0], false);
  // With gravity near 9.81 wu/s², one step adds about 0.196 wu/s and two about 0.39. The bound of
  // 0.2 below therefore holds only if the upper box already falls in the first of the two steps
  // and loses none to being asleep.
  f.world.step(kStep_s);
  f.world.step(kStep_s);
  EXPECT_LT(f.world.velocity(upper).y, -0.2f);
  EXPECT_NEAR(f.world.pose(lower).position_wu.y, 0.5f, 0.02f) << "still on the floor";
}

TEST(Box2DPhysics, AFrozenBodyHoldsStillAndStaysSolid) {
  Field f;
  const Body2DId held = f.drop({0, 3});
  // Frozen before any step runs, so the body never leaves y = 3. Its top is then at 3.5, and the
  // box dropped on it rests with its centre at 4.
  f.world.set_motion(held, Motion2D::Frozen);
  const Body2DId above = f.drop({0, 5});
  f.run(3.0f);
  EXPECT_EQ(f.world.motion(held), Motion2D::Frozen);
  EXPECT_NEAR(f.world.pose(held).position_wu.y, 3.0f, 1e-6f);
  EXPECT_NEAR(f.world.pose(above).position_wu.y, 4.0f, 0.02f) << "rests on the frozen one";
  f.world.set_motion(held, Motion2D::Free);
  f.run(2.0f);
  EXPECT_NEAR(f.world.pose(held).position_wu.y, 0.5f, 0.05f) << "freed, it falls";
}

TEST(Box2DPhysics, HandlesOfDestroyedBodiesReadAsInvalid) {
  Field f;
  const Body2DId old = f.drop({0, 3});
  std::vector<Collider2DId> found;
  f.world.overlap_circle({0, 3}, 0.1f, found);
  ASSERT_EQ(found.size(), 1u);
  f.world.destroy_body(old);
  // The new body takes the freed slot, so both handles have the same index. The old one must still
  // be told apart from it, or stale calls would act on the wrong body.
  const Body2DId reused = f.drop({5, 3});
  EXPECT_EQ(reused.index, old.index) << "the slot is reused";
  EXPECT_FALSE(f.world.valid(old));
  EXPECT_FALSE(f.world.valid(found[0]));
  EXPECT_TRUE(f.world.valid(reused));
  EXPECT_EQ(f.world.pose(old).position_wu, (Vec2{}));
  // Writing through the stale handle must do nothing; the next check shows that the body now in
  // the slot has not moved to (9, 9).
  f.world.set_pose(old, {{9, 9}, 0});
  EXPECT_EQ(f.world.pose(reused).position_wu, (Vec2{5, 3}));
  // The floor and the reused slot.
  EXPECT_EQ(f.world.body_count(), 2u);
}

// --- components -------------------------------------------------------------------------------

class Components2D : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the runtime and its objects go first, while the
  // platform and the world their components use still exist. Keep this order.
  Box2DPhysics world;
  ScopedPlatform scoped{[this] {
    Platform p;
    p.physics = &world;
    return p;
  }()};
  Runtime rt;
  // The runtime's fixed steps reach the physics only through this hook.
  void SetUp() override { rt.set_physics_step(step_physics); }

  // There is no Rigidbody2D here: the collider alone gives a floor that stays put. It still counts
  // as a body in the world.
  GameObject& floor() {
    GameObject& o = rt.create_object("floor");
    o.transform().local_position = {0, -0.5f, 0};
    o.add_component<BoxCollider2D>().size_wu = {40, 1};
    return o;
  }
  GameObject& block(GameObject* parent, Vec3 local_position) {
    // The batch covers the whole build and ends on return, after the position is set and both
    // components are added.
    Runtime::BuildBatch batch(rt);
    GameObject& o = rt.create_object("block", parent);
    o.transform().local_position = local_position;
    o.add_component<Rigidbody2D>();
    o.add_component<BoxCollider2D>();
    return o;
  }
};

TEST_F(Components2D, ABlockUnderAMovedParentFallsToTheFloorInWorldCoordinates) {
  floor();
  GameObject& spawner = rt.create_object("spawner");
  spawner.transform().local_position = {2, 10, 3};
  // The block starts at (3, 10, 3) in the world. At rest its world y is 0.5, which is 0.5 - 10 =
  // -9.5 under its parent.
  GameObject& b = block(&spawner, {1, 0, 0});
  rt.run_frames(200, kStep_s);
  const Vec3 at = world_pose(b).position;
  EXPECT_NEAR(at.x, 3.0f, 1e-3f);
  EXPECT_NEAR(at.y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(at.z, 3.0f) << "z is the object's own";
  EXPECT_NEAR(b.transform().local_position.y, -9.5f, 0.02f);
}

// A body is handed its object's pose only when the object or a parent moved since the last step;
// these are the moves it must still see, for a moving block and for a frozen one (whose pose is
// never taken from its body).
TEST_F(Components2D, BodiesFollowMovesOfTheirObjectAndOfItsParent) {
  floor();
  GameObject& spawner = rt.create_object("spawner");
  GameObject& resting = block(&spawner, {0, 0.5f, 0});
  GameObject& stone = block(&spawner, {5, 0.5f, 0});
  rt.run_frames(30, kStep_s);
  auto* stone_body = stone.get_component<Rigidbody2D>();
  stone_body->set_constraints(Constraints2D::FreezeAll);
  rt.run_frames(5, kStep_s);
  const auto body_x = [&](GameObject& o) {
    // Reads the body and not the object, so the checks show that a move has reached the physics.
    return world.pose(o.get_component<Rigidbody2D>()->body()).position_wu.x;
  };

  // Only the parent moves; the children's local positions stay as they are. In the world the
  // resting block goes to 10 + 0 and the stone to 10 + 5.
  spawner.transform().local_position.x = 10;
  rt.step(kStep_s);
  EXPECT_NEAR(body_x(resting), 10.0f, 1e-3f);
  EXPECT_NEAR(world_pose(resting).position.x, 10.0f, 1e-3f);
  EXPECT_NEAR(body_x(stone), 15.0f, 1e-3f) << "the parent's move reaches a frozen block";

  // Local x = 20 under the parent at 10 gives 30 in the world. The stone is frozen, so it stays at
  // y = 3 instead of falling during the step.
  stone.transform().local_position = {20, 3, 0};
  stone.transform().local_rotation = Quat::angle_axis(30.0f, {0, 0, 1});
  rt.step(kStep_s);
  const Pose2D moved = world.pose(stone_body->body());
  EXPECT_NEAR(moved.position_wu.x, 30.0f, 1e-3f);
  EXPECT_NEAR(moved.position_wu.y, 3.0f, 1e-3f);
  EXPECT_NEAR(moved.angle_deg, 30.0f, 1e-3f);
  EXPECT_EQ(overlap_circle_all({30, 3}, 0.1f).size(), 1u);
}

// Pulling a body's pose moves its object, and so every object under it: a body under it that is
// pulled later in the same step must place its object through the parent's new pose, even when a
// sibling pulled before the parent moved read the parent's old one.
TEST_F(Components2D, ABodyPulledAfterItsMovingParentStaysOnItsOwnBody) {
  floor();
  GameObject& outer = rt.create_object("outer");
  outer.transform().local_position = {0, 6, 0};
  block(&outer, {-3, 0, 0}).set_name("before");  // pulled before its parent
  outer.add_component<Rigidbody2D>();
  outer.add_component<BoxCollider2D>();
  // The three boxes stand 3 wu apart and never touch, so each falls freely and only the order of
  // pulling can part an object from its body.
  GameObject& after = block(&outer, {3, 0, 0});
  after.set_name("after");
  // Ten steps drop the bodies by about 0.2 wu, enough for the bound of 5.9 below and far from the
  // floor.
  rt.run_frames(10, kStep_s);
  for (GameObject* o : {&outer, &after}) {
    const Pose2D body = world.pose(o->get_component<Rigidbody2D>()->body());
    EXPECT_NEAR(world_pose(*o).position.x, body.position_wu.x, 1e-4f) << o->name();
    EXPECT_NEAR(world_pose(*o).position.y, body.position_wu.y, 1e-4f) << o->name();
  }
  EXPECT_LT(world_pose(after).position.y, 5.9f) << "they fell";
}

// The object's turn comes from its body after every step: a block that lands on a corner and tips
// over turns with its body, and a tilt out of the plane that the game gives a falling block (its
// turn about z unchanged, so the body is not moved) gives way to the body's turn again.
TEST_F(Components2D, TheObjectTurnsWithItsBodyAndLosesATiltOutOfThePlane) {
  floor();
  GameObject& spawner = rt.create_object("spawner");
  GameObject& tipping = block(&spawner, {0, 3, 0});
  tipping.transform().local_rotation = Quat::angle_axis(30.0f, {0, 0, 1});
  // Dropped from y = 30, it is still in the air when the tilt is checked, so no contact can have
  // turned it.
  GameObject& falling = block(&spawner, {6, 30, 0});
  rt.run_frames(5, kStep_s);
  falling.transform().local_rotation = Quat::angle_axis(40.0f, {1, 0, 0});
  rt.step(kStep_s);
  EXPECT_NEAR(falling.transform().local_rotation.x, 0.0f, 1e-6f) << "the tilt is gone";
  rt.run_frames(150, kStep_s);
  const float body_deg = world.pose(tipping.get_component<Rigidbody2D>()->body()).angle_deg;
  // A box lying flat has an angle that is a multiple of 90°, at least 30° from its start, so a
  // margin of 10° is ample.
  EXPECT_GT(std::abs(body_deg - 30.0f), 10.0f) << "it tipped over";
  EXPECT_NEAR(angle_about_z_deg(world_pose(tipping).rotation), body_deg, 1e-3f);
}

TEST_F(Components2D, TimeScaleZeroStopsThePhysics) {
  floor();
  GameObject& b = block(nullptr, {0, 5, 0});
  rt.run_frames(10, kStep_s);
  const float y = b.transform().local_position.y;
  rt.set_time_scale(0.0f);
  rt.run_frames(50, kStep_s);
  // Exact equality is meant: with no fixed step run, nothing writes the position. The check after
  // it makes sure that the block had been falling at all.
  EXPECT_EQ(b.transform().local_position.y, y);
  EXPECT_LT(y, 5.0f);
}

TEST_F(Components2D, AScaledBlockGetsAScaledBoxAndAMovedObjectIsTeleported) {
  floor();
  GameObject& b = block(nullptr, {0, 5, 0});
  // The 1 wu box becomes 4 by 2 wu, so the block rests at y = 1 instead of 0.5, and the half width
  // read below is 2.
  b.transform().local_scale = {4, 2, 1};  // after waking, as a spawner sets it
  rt.run_frames(200, kStep_s);
  EXPECT_NEAR(b.transform().local_position.y, 1.0f, 0.02f) << "half of 2 wu above the floor";
  auto* box = b.get_component<BoxCollider2D>();
  EXPECT_NEAR(box->bounds().extents_wu.x, 2.0f, 1e-3f);
  // An unscaled box would end at x = 0.5; only the scaled one reaches 1.8.
  EXPECT_EQ(overlap_circle_all({1.8f, 1.0f}, 0.1f).size(), 1u) << "inside the wide box";
  b.transform().local_position = {10, 1, 0};
  // The new position reaches the body in the next fixed step, so the queries below have to wait
  // for it.
  rt.step(kStep_s);
  EXPECT_NEAR(b.transform().local_position.x, 10.0f, 1e-3f);
  ASSERT_EQ(overlap_circle_all({10, 1}, 0.1f).size(), 1u);
  EXPECT_EQ(overlap_circle_all({10, 1}, 0.1f)[0], box);
}

TEST_F(Components2D, ADisabledColliderLeavesQueriesAtOnceAndFreezingHolds) {
  floor();
  GameObject& lower = block(nullptr, {0, 0.5f, 0});
  GameObject& upper = block(nullptr, {0, 1.5f, 0});
  rt.run_frames(50, kStep_s);
  const float lower_y = lower.transform().local_position.y;
  lower.get_component<BoxCollider2D>()->set_enabled(false);
  EXPECT_TRUE(overlap_circle_all({0, lower_y}, 0.1f).empty());
  // With its collider off nothing would hold the lower block up, so it is frozen to keep it from
  // falling through the floor.
  lower.get_component<Rigidbody2D>()->set_constraints(Constraints2D::FreezeAll);
  rt.run_frames(3, kStep_s);
  EXPECT_LT(upper.get_component<Rigidbody2D>()->velocity().y, -0.2f);
  rt.run_frames(100, kStep_s);
  EXPECT_NEAR(upper.transform().local_position.y, 0.5f, 0.05f) << "fell through the disabled one";
  EXPECT_EQ(lower.transform().local_position.y, lower_y) << "frozen where it was";
}

TEST_F(Components2D, TouchingFollowsTheLastStepAndDestroyedBlocksLeaveThePhysics) {
  GameObject& f = floor();
  // The block starts 0.1 wu above the floor, so the contact comes about during the steps and is
  // not there from the start.
  GameObject& b = block(nullptr, {0, 0.6f, 0});
  rt.run_frames(20, kStep_s);
  EXPECT_TRUE(b.get_component<BoxCollider2D>()->is_touching(*f.get_component<BoxCollider2D>()));
  EXPECT_EQ(world.body_count(), 2u);
  rt.destroy(b);
  // The body count is read after one more step, by which time the destroyed block's body has gone
  // and only the floor's is left.
  rt.step(kStep_s);
  EXPECT_EQ(world.body_count(), 1u);
}

}  // namespace
}  // namespace tiltaim
