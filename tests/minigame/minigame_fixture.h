#pragma once
// A runtime with the services the mini-game uses: memory preferences, the input model (begun
// every frame, as the application does), the Box2D field physics and the Bullet effects physics
// stepped at the fixed step, and the random generator seeded the same in every case.

#include <gtest/gtest.h>

#include "core/input.h"
#include "core/physics/physics_step.h"
#include "core/platform.h"
#include "core/random.h"
#include "core/runtime.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"
#include "minigame/shoot_and_reload.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim::test {

inline constexpr float kFrame_s = 1.0f / 60.0f;

class MinigameTest : public ::testing::Test {
 protected:
  MemoryPreferences prefs;
  Input input;
  Box2DPhysics physics_2d;
  BulletPhysics physics_3d;
  ScopedPlatform scoped{[this] {
    Platform p;
    p.prefs = &prefs;
    p.input = &input;
    p.physics = &physics_2d;
    p.physics_3d = &physics_3d;
    return p;
  }()};
  Runtime rt;

  MinigameTest() {
    Random::seed(1);
    rt.set_physics_step(step_physics);
    rt.add_pre_frame_hook([this] { input.begin_frame(); });
  }

  void frames(int count) { rt.run_frames(count, kFrame_s); }
  void seconds(float s) { frames(static_cast<int>(s / kFrame_s + 0.5f)); }
};

}  // namespace tiltaim::test
