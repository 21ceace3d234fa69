// The spawner: wave kinds and their timing, curve values that cannot stall or flood the chain,
// spawn points and sizes, and one chain per restart.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cubezap_scene.h"
#include "core/log.h"
#include "core/physics/box_collider_2d.h"
#include "core/world_transform.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"
#include "minigame/spawn_cube.h"
#include "minigame_fixture.h"

namespace tiltaim::test {
namespace {

using Wave = SpawnCube::WaveToSpawn;

// A spawner whose later waves are empty and long, so a test sees only the wave it starts.
class WavesTest : public MinigameTest {
 protected:
  GameObject& manager = rt.create_object("GameManager");
  SpawnCube* spawner = nullptr;

  WavesTest() {
    manager.add_component<CubezapManager>();
    manager.add_component<Scoring>();
    Runtime::BuildBatch batch(rt);
    GameObject& o = rt.create_object("Spawner");
    o.transform().local_position = {16, 21, 0};
    auto& area = o.add_component<BoxCollider2D>();
    area.size_wu = {28, 0.5f};
    area.kind = ColliderKind::Trigger;
    spawner = &o.add_component<SpawnCube>();
    spawner->target = cubezap::block_template();
    spawner->_spawnOverTime = FloatCurve::linear({{0, 0}});
    spawner->_waveDurationOverTime = FloatCurve::linear({{0, 100}});
  }
  void SetUp() override {
    frames(1);
    rt.set_time_scale(1.0f);
  }
  size_t blocks() const { return spawner->game_object().child_count(); }
  void start(Wave kind, int n, float duration_s) {
    spawner->start_routine(spawner->SpawnType(kind, n, duration_s));
  }
};

TEST_F(WavesTest, TwoPartSpawnsHalfAtOnceAndTheRestTwoThirdsIn) {
  start(Wave::TwoPart, 5, 3.0f);
  EXPECT_EQ(blocks(), 2u);
  seconds(1.9f);
  EXPECT_EQ(blocks(), 2u);
  seconds(0.2f);
  EXPECT_EQ(blocks(), 5u);
}

TEST_F(WavesTest, TwoPartOfOneSpawnsNothingFirst) {
  start(Wave::TwoPart, 1, 3.0f);
  EXPECT_EQ(blocks(), 0u);
  seconds(2.1f);
  EXPECT_EQ(blocks(), 1u);
}

TEST_F(WavesTest, OneByOneSpreadsBlocksOverTheWave) {
  start(Wave::OneByOne, 4, 1.0f);
  // The wave's own clock starts at 0 in the frame it starts; block k comes once k/4 s passed.
  std::vector<float> appeared_s;
  for (int frame = 1; frame <= 70; ++frame) {
    const size_t before = blocks();
    frames(1);
    for (size_t k = before; k < blocks(); ++k) appeared_s.push_back(frame * kFrame_s);
  }
  ASSERT_EQ(appeared_s.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(appeared_s[k], 0.25f * (k + 1), 1.5f * kFrame_s);
  EXPECT_EQ(rt.running_routine_count(), 1u) << "the same chain goes on with the next wave";
}

TEST_F(WavesTest, EmptyWaves) {
  start(Wave::InBlock, 0, 1.0f);
  EXPECT_EQ(blocks(), 0u);
  spawner->stop_all_routines();
  // An empty one-by-one wave hands over to the next wave in the same frame; the curves make
  // that one (and all after it) empty too, and some wave of them waits.
  start(Wave::OneByOne, 0, 1.0f);
  EXPECT_EQ(rt.running_routine_count(), 1u);
}

TEST_F(WavesTest, CurveValuesAreTruncatedAndBadDurationsCannotStallOrFloodTheChain) {
  spawner->_spawnOverTime = FloatCurve::linear({{0, 3.9f}});
  spawner->_waveDurationOverTime = FloatCurve::linear({{0, 0.0f}});
  LogCapture log;
  spawner->StartNextWave();
  seconds(1.0f);
  // Waves of 3 last at least 0.1 s: at most 11 waves have started in a second.
  EXPECT_LE(blocks(), 33u);
  EXPECT_GE(blocks(), 12u) << "the chain goes on";
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "waves last at least"), 1);

  spawner->stop_all_routines();
  const size_t before = blocks();
  spawner->_spawnOverTime = FloatCurve::linear({{0, -0.5f}});
  spawner->_waveDurationOverTime = FloatCurve::linear({{0, -2.0f}});
  spawner->StartNextWave();
  seconds(1.0f);
  EXPECT_EQ(blocks(), before) << "-0.5 blocks is none";
  EXPECT_EQ(rt.running_routine_count(), 1u);
}

TEST_F(WavesTest, AnUnknownKindLogsUnimplementedAndTheChainGoesOn) {
  LogCapture log;
  start(static_cast<Wave>(7), 5, 1.0f);
  EXPECT_EQ(log.count(LogLevel::Error, "Unimplemented"), 1);
  EXPECT_EQ(blocks(), 0u);
  EXPECT_EQ(rt.running_routine_count(), 1u);
}

TEST_F(WavesTest, BlocksSpawnOnTheSpawnLineUnrotatedAndStretchedByWholeFactors) {
  start(Wave::InBlock, 40, 100.0f);
  ASSERT_EQ(blocks(), 40u);
  for (size_t i = 0; i < blocks(); ++i) {
    const GameObject& b = spawner->game_object().child(i);
    const Vec3 at = world_pose(b).position;
    EXPECT_LE(std::abs(at.x - 16.0f), 14.0f);
    // One draw serves both axes: the points lie on the box's diagonal.
    EXPECT_NEAR((at.y - 21.0f) / 0.25f, (at.x - 16.0f) / 14.0f, 1e-4f);
    const Vec3 s = b.transform().local_scale;
    for (float f : {s.x, s.y, s.z}) {
      EXPECT_EQ(f, std::floor(f));
      EXPECT_GE(f, 1.0f);
      EXPECT_LE(f, 4.0f);
    }
    EXPECT_EQ(b.transform().local_rotation, Quat::identity());
  }
}

TEST_F(WavesTest, EveryRestartClearsTheFieldAndLeavesExactlyOneChain) {
  spawner->_spawnOverTime = FloatCurve::linear({{0, 2}});
  spawner->_waveDurationOverTime = FloatCurve::linear({{0, 1}});
  for (int i = 0; i < 5; ++i) {
    CubezapManager::RestartGame();
    frames(2);
  }
  EXPECT_EQ(rt.running_routine_count(), 1u);
  CubezapManager::RestartGame();
  frames(1);
  const size_t at_start = blocks();
  EXPECT_LE(at_start, 2u) << "the old blocks are gone";
  // One chain of waves of 2 blocks a second: about 20 in ten seconds, not a multiple of it.
  seconds(10.0f);
  EXPECT_GE(blocks(), 18u);
  EXPECT_LE(blocks(), 24u);
}

}  // namespace
}  // namespace tiltaim::test
