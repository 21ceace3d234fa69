// The particle emitter: its burst leaves from where the object stands at its first update, the
// particles fly, fall and expire on scaled time, and the emitter then reports itself finished.
#include <gtest/gtest.h>

#include "core/random.h"
#include "core/render/particle_system.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

TEST(ParticleSystem, BurstsFromWhereItWasPutFliesAndFinishes) {
  Runtime rt;
  Random::seed(7);
  GameObject& o = rt.create_object("sparks");
  auto& ps = o.add_component<ParticleSystem>();
  ps.emission.burst = 10;
  ps.emission.lifetime_min_s = ps.emission.lifetime_max_s = 0.5f;
  o.transform().local_position = {3, 4, 5};  // placed after it was made, as effects are
  EXPECT_TRUE(ps.is_alive());
  rt.step(0.0f);
  rt.step(0.1f);
  ASSERT_EQ(ps.particles().size(), 10u);
  for (const Particle& p : ps.particles()) {
    const Vec3 d = p.position_wu - Vec3{3, 4, 5};
    EXPECT_LT(length(d), 0.1f * ps.emission.speed_max_wu_s + 0.01f);
  }
  rt.set_time_scale(0.0f);
  rt.run_frames(60, 0.1f);
  EXPECT_EQ(ps.particles().size(), 10u) << "time stands still";
  rt.set_time_scale(1.0f);
  rt.run_frames(5, 0.1f);
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.is_alive());
}

}  // namespace
}  // namespace tiltaim
