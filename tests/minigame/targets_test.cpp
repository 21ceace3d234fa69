// Blocks, the loss zone and the break-up effect on the real play field: resting turns a block
// to stone, a hit breaks it into fragments and scores once, and only a block that turns to stone
// in the loss zone ends the game.
#include <gtest/gtest.h>

#include <string>

#include "app/cubezap_scene.h"
#include "core/physics/box_collider_2d.h"
#include "core/physics/rigidbody_2d.h"
#include "core/physics/rigidbody_3d.h"
#include "core/project_settings.h"
#include "core/render/mesh_renderer.h"
#include "core/world_transform.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"
#include "minigame/spawn_cube.h"
#include "minigame_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

class TargetsTest : public MinigameTest {
 protected:
  cubezap::Field field = cubezap::build_field(rt);

  TargetsTest() {
    // No waves: each test places its own blocks.
    field.spawner->_spawnOverTime = FloatCurve::linear({{0, 0}});
    frames(1);
    CubezapManager::RestartGame();
  }

  Cube& drop(Vec3 at_wu, Vec3 scale = {1, 1, 1}) {
    GameObject& b = field.spawner->target.instantiate(rt, &field.spawner->game_object());
    set_world_position(b, at_wu);
    b.transform().local_scale = scale;
    return *b.get_component<Cube>();
  }
  // A static shelf whose top is at `top_wu`, under x from 20 to 26.
  void shelf(float top_wu) {
    GameObject& s = rt.create_object("Shelf");
    s.transform().local_position = {23, top_wu - 0.25f, 0};
    s.add_component<BoxCollider2D>().size_wu = {6, 0.5f};
  }
  std::vector<GameObject*> fragments() const {
    std::vector<GameObject*> out;
    for (auto& r : rt.roots())
      if (r->name().starts_with("Triangle ")) out.push_back(r.get());
    return out;
  }
};

TEST_F(TargetsTest, ABlockThatLiesStillForASecondTurnsToStoneOnceAndFreezes) {
  Cube& cube = drop({5, 3, 0});
  int stones = 0;
  Cube::state().CubeStoneCallback.subscribe(
      [&](GameObject* o) { stones += o == &cube.game_object(); });
  seconds(1.0f);  // it has landed (from 2.5 wu) and starts resting
  ASSERT_FALSE(cube.locked());
  while (cube.timeLeftToInvulnerable > 0.5f) frames(1);
  EXPECT_NEAR(cube._material->colour.r, 0.5f, 0.03f) << "half-way to black";
  seconds(0.6f);
  EXPECT_TRUE(cube.locked());
  EXPECT_EQ(stones, 1);
  EXPECT_EQ(cube.body->constraints(), Constraints2D::FreezeAll);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame) << "not in the loss zone";
  cube.CubeHit();
  EXPECT_EQ(Scoring::currentScore(), 0) << "stone cannot be shot";
}

TEST_F(TargetsTest, SlowSlidingLocksWhileMovingAndFastMovementWinsTheTimeBack) {
  Cube& cube = drop({5, 10, 0});
  // Held at a sideways speed before every frame; gravity adds about 0.16 wu/s down per step.
  Vec2 speed{0.95f, 0};
  auto* body = cube.game_object().get_component<Rigidbody2D>();
  rt.add_pre_frame_hook([&] { body->set_velocity(speed); });
  seconds(0.5f);
  speed = {3.0f, 0};
  seconds(0.6f);
  EXPECT_FLOAT_EQ(cube.timeLeftToInvulnerable, Cube::totalTimeToInvulnerable) << "clamped";
  speed = {0.95f, 0};
  seconds(0.95f);
  EXPECT_FALSE(cube.locked());
  seconds(0.1f);
  EXPECT_TRUE(cube.locked()) << "moving just under 1 wu/s counts as resting";
}

TEST_F(TargetsTest, AHitBreaksTheBlockIntoTwelveFragmentsAndScoresOnce) {
  Cube& cube = drop({5, 8, 0}, {2, 1, 3});
  frames(2);
  cube._material->colour = {0.8f, 0.8f, 0.8f, 1};
  cube.CubeHit();
  cube.CubeHit();
  EXPECT_EQ(Scoring::currentScore(), 10);
  EXPECT_FALSE(cube.game_object().get_component<MeshRenderer>()->enabled());
  EXPECT_TRUE(overlap_circle_all({5, 8}, 0.5f).empty()) << "its collider is off at once";
  EXPECT_TRUE(fragments().empty()) << "the fragments come one frame later";
  frames(1);
  const auto made = fragments();
  ASSERT_EQ(made.size(), 12u);
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->name(), "Triangle " + std::to_string(i));
    EXPECT_EQ(made[i]->layer(), kLayerParticle);
    EXPECT_EQ(made[i]->get_component<MeshRenderer>()->materials.at(0), cube._material);
    EXPECT_EQ(made[i]->get_component<MeshFilter>()->mesh->submeshes[0],
              (std::vector<int>{0, 1, 2, 2, 1, 0}));
  }
  EXPECT_EQ(made[0]->transform().local_scale, (Vec3{2, 1, 3})) << "the block's size";
  frames(3);
  EXPECT_GT(length(made[0]->get_component<Rigidbody3D>()->velocity()), 1.0f) << "pushed";
  const Ref<GameObject> block(&cube.game_object());
  seconds(1.05f);
  EXPECT_FALSE(block) << "removed a second after the hit";
  seconds(3.8f);
  EXPECT_EQ(fragments().size(), 12u) << "fragments live at least 5 s";
  seconds(5.2f);
  EXPECT_TRUE(fragments().empty()) << "and at most 10 s";
  EXPECT_EQ(physics_3d.body_count(), 0u);
}

TEST_F(TargetsTest, ABlockRestingOnAShotBlockFallsAgainAtOnce) {
  Cube& lower = drop({10, 0.5f, 0});
  Cube& upper = drop({10, 1.5f, 0});
  seconds(0.5f);
  lower.CubeHit();
  frames(3);
  EXPECT_LT(upper.body->velocity().y, -0.3f);
}

TEST_F(TargetsTest, TurningToStoneInTheLossZoneEndsTheGameOnceAndMarksThatBlockRed) {
  shelf(cubezap::kLossZoneBottom_wu + 0.2f);
  Scoring::CubeDestroyed();  // a score of 10 to enter
  Cube& first = drop({21.0f, cubezap::kLossZoneBottom_wu + 0.7f, 0});
  Cube& second = drop({24.0f, cubezap::kLossZoneBottom_wu + 0.7f, 0});
  Cube& elsewhere = drop({3, 0.5f, 0});
  std::vector<Status> heard;
  CubezapManager::state().CurrentGameStatusCallback.subscribe(
      [&](Status s) { heard.push_back(s); });
  seconds(1.5f);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::GameOver);
  EXPECT_EQ(heard, (std::vector<Status>{Status::GameOver})) << "only the first ends the game";
  EXPECT_EQ(first._material->colour, Cube::_colorHit);
  EXPECT_NE(second._material->colour, Cube::_colorHit);
  EXPECT_NE(elsewhere._material->colour, Cube::_colorHit);
  EXPECT_EQ(Scoring::Leaderboard()[0], 10);
  EXPECT_EQ(Scoring::state()._lastScoreIndex, 0);
  EXPECT_EQ(rt.time().time_scale, 0.0f);
}

TEST_F(TargetsTest, BlocksThatFallThroughTheZoneOrRestElsewhereChangeNothing) {
  for (float x : {4.0f, 9.0f, 14.0f}) drop({x, 20.0f, 0});
  seconds(4.0f);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
}

TEST_F(TargetsTest, ADestroyedLossZoneHearsNoMoreStones) {
  shelf(cubezap::kLossZoneBottom_wu + 0.2f);
  drop({21.0f, cubezap::kLossZoneBottom_wu + 0.7f, 0});
  rt.destroy(*field.loss_zone);
  frames(1);
  EXPECT_EQ(Cube::state().CubeStoneCallback.subscriber_count(), 0u);
  seconds(1.5f);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
}

}  // namespace
}  // namespace tiltaim::test
