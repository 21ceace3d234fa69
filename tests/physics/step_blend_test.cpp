// Drawing between physics steps: a body is drawn between the states of its last two fixed steps
// at the frame's fraction, while its object keeps the physics' own state, the same at any frame
// rate; an object moved by anything else, or left alone by the last step, is drawn where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/physics/box_collider_2d.h"
#include "core/physics/box_collider_3d.h"
#include "core/physics/physics_step.h"
#include "core/physics/rigidbody_2d.h"
#include "core/physics/rigidbody_3d.h"
#include "core/physics/step_blend.h"
#include "core/platform.h"
#include "core/project_settings.h"
#include "core/runtime.h"
#include "core/world_transform.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"

namespace tiltaim {
namespace {

constexpr float kStep_s = 0.02f;

// The angle between two rotations, degrees.
float angle_between_deg(Quat a, Quat b) {
  const Quat r = conjugate(a) * b;
  return 2.0f * std::atan2(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), std::abs(r.w)) * 57.29578f;
}

TEST(Slerp, TurnsAtASteadyRateAlongTheShorterArc) {
  const Quat none = Quat::identity();
  const Quat quarter = Quat::angle_axis(90.0f, {0, 0, 1});
  const struct {
    Quat from, to;
    float t;
    Quat expected;
  } cases[] = {
      {none, quarter, 0.0f, none},
      {none, quarter, 1.0f, quarter},
      {none, quarter, 0.5f, Quat::angle_axis(45.0f, {0, 0, 1})},
      {none, quarter, 0.25f, Quat::angle_axis(22.5f, {0, 0, 1})},
      // The same end rotation with the other sign: still the 90° way, not the 270° one.
      {none, Quat{-quarter.x, -quarter.y, -quarter.z, -quarter.w}, 0.5f,
       Quat::angle_axis(45.0f, {0, 0, 1})},
      // From 10° to 350° about z is 20° through 0, not 340° the long way.
      {Quat::angle_axis(10.0f, {0, 0, 1}), Quat::angle_axis(350.0f, {0, 0, 1}), 0.5f, none},
      // Nearly equal rotations (the straight blend's range).
      {none, Quat::angle_axis(1.0f, {1, 0, 0}), 0.5f, Quat::angle_axis(0.5f, {1, 0, 0})},
  };
  for (const auto& c : cases)
    EXPECT_LT(angle_between_deg(slerp(c.from, c.to, c.t), c.expected), 0.01f)
        << "t = " << c.t << " towards " << c.to.z;
}

// A box dropped from y = 10 onto a floor under a parent at (3, 1): the field's blocks sit
// under the spawner.
struct Drop {
  Box2DPhysics world;
  ScopedPlatform scoped{[this] {
    Platform p;
    p.physics = &world;
    return p;
  }()};
  Runtime rt;
  GameObject* block = nullptr;

  Drop() {
    rt.set_physics_step(step_physics);
    GameObject& floor = rt.create_object("floor");
    floor.transform().local_position = {0, -0.5f, 0};
    floor.add_component<BoxCollider2D>().size_wu = {40, 1};
    GameObject& parent = rt.create_object("spawner");
    parent.transform().local_position = {3, 1, 0};
    Runtime::BuildBatch batch(rt);
    block = &rt.create_object("block", &parent);
    block->transform().local_position = {0, 9, 0};
    block->add_component<Rigidbody2D>();
    block->add_component<BoxCollider2D>();
  }
  float drawn_y() const { return drawn_world_pose(*block).position.y; }
  float y() const { return world_pose(*block).position.y; }
};

TEST(StepBlend, ABodyIsDrawnBetweenItsLastTwoStepsAndItsStateIsTheSameAtAnyFrameRate) {
  // The states after each step, from frames of exactly one step.
  std::vector<float> states;
  {
    Drop reference;
    states.push_back(reference.y());
    for (int i = 0; i < 60; ++i) {
      reference.rt.step(kStep_s);
      ASSERT_EQ(reference.rt.time().fixed_step_count, i + 1);
      states.push_back(reference.y());
    }
  }
  for (const float fps : {60.0f, 144.0f, 37.0f}) {
    Drop d;
    float last_drawn = d.drawn_y();
    int frames_moved = 0, frames = 0;
    while (d.rt.time().fixed_step_count < 50) {
      d.rt.step(1.0f / fps);
      const auto n = static_cast<size_t>(d.rt.time().fixed_step_count);
      const float f = d.rt.time().fixed_fraction;
      ASSERT_EQ(d.y(), states[n]) << fps << " fps: the state is the physics' own, bit for bit";
      if (n == 0) continue;
      EXPECT_NEAR(d.drawn_y(), states[n - 1] + (states[n] - states[n - 1]) * f, 1e-4f)
          << fps << " fps, step " << n << ", fraction " << f;
      // Until the box lands (1.3 s, about step 65) it falls, so every frame is drawn lower.
      ++frames;
      frames_moved += d.drawn_y() < last_drawn ? 1 : 0;
      last_drawn = d.drawn_y();
    }
    EXPECT_EQ(frames_moved, frames) << fps << " fps: every frame shows the box lower";
  }
}

TEST(StepBlend, AnObjectMovedSinceTheStepOrLeftAloneByItIsDrawnWhereItIs) {
  Drop d;
  d.rt.run_frames(10, 0.03f);  // 15 steps, halfway to the 16th
  ASSERT_EQ(d.rt.time().fixed_fraction, 0.0f);
  d.rt.step(0.01f);
  ASSERT_NEAR(d.rt.time().fixed_fraction, 0.5f, 1e-4f);
  EXPECT_GT(d.drawn_y(), d.y()) << "half a step behind the falling box";

  d.block->transform().local_position.x += 2.0f;  // the game moves it: drawn there at once
  EXPECT_EQ(drawn_world_pose(*d.block).position.x, world_pose(*d.block).position.x);
  EXPECT_EQ(d.drawn_y(), d.y());

  // A frozen body: its next steps leave its object alone, which is then drawn at rest.
  d.block->get_component<Rigidbody2D>()->set_constraints(Constraints2D::FreezeAll);
  d.rt.step(0.02f);
  d.rt.step(0.01f);
  EXPECT_EQ(d.drawn_y(), d.y());

  // While the time scale is 0 nothing steps and the picture holds still.
  d.block->get_component<Rigidbody2D>()->set_constraints(Constraints2D::None);
  d.rt.step(0.03f);
  const float before_pause = d.drawn_y();
  d.rt.set_time_scale(0.0f);
  d.rt.run_frames(5, 0.007f);
  EXPECT_EQ(d.drawn_y(), before_pause);
  EXPECT_LT(d.drawn_y(), d.y() + 1.0f);
}

TEST(StepBlend, AFragmentTurnsInTheDrawingAtTheStepsOwnRate) {
  BulletPhysics world;
  ScopedPlatform scoped{[&world] {
    Platform p;
    p.physics_3d = &world;
    return p;
  }()};
  Runtime rt;
  rt.set_physics_step(step_physics);
  GameObject& fragment = rt.create_object("fragment");
  fragment.set_layer(kLayerParticle);
  auto& box = fragment.add_component<BoxCollider3D>();
  box.size_wu = {1.0f, 0.5f, 0.1f};
  box.centre_wu = {0.3f, 0.1f, 0.0f};
  auto& rb = fragment.add_component<Rigidbody3D>();
  // Pushed from off its centre, it flies off turning.
  rb.add_explosion_force(400.0f, {0.3f, -0.4f, 0.2f}, 5.0f);
  rt.run_frames(4, kStep_s);
  const Quat before = fragment.transform().local_rotation;
  const Vec3 from = fragment.transform().local_position;
  rt.step(kStep_s * 1.25f);  // one step, a quarter past it
  const Quat after = fragment.transform().local_rotation;
  const Vec3 to = fragment.transform().local_position;
  ASSERT_GT(angle_between_deg(before, after), 0.5f) << "it turns";
  const Transform drawn = drawn_transform(fragment);
  EXPECT_NEAR(angle_between_deg(before, drawn.local_rotation),
              0.25f * angle_between_deg(before, after), 1e-2f);
  EXPECT_NEAR(angle_between_deg(drawn.local_rotation, after),
              0.75f * angle_between_deg(before, after), 1e-2f);
  const Vec3 expected = from + (to - from) * 0.25f;
  EXPECT_NEAR(drawn.local_position.x, expected.x, 1e-4f);
  EXPECT_NEAR(drawn.local_position.y, expected.y, 1e-4f);
  EXPECT_NEAR(drawn.local_position.z, expected.z, 1e-4f);
}

}  // namespace
}  // namespace tiltaim
