// The "Cubezap" scene as a whole: it opens paused on its menu, the start button begins a game
// whose blocks fall and pile up, leaving the scene gives normal time back, and the same seed and
// the same inputs give the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/ui/button.h"
#include "core/ui/draw_list.h"
#include "core/ui/painter.h"
#include "cubezap_scene_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

class SceneTest : public CubezapSceneTest {};

TEST_F(SceneTest, OpensPausedAndThePlayButtonStartsAGameWhoseBlocksFallAndPileUp) {
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_EQ(rt.time().time_scale, 0.0f);
  seconds(2.0f);
  EXPECT_EQ(spawner().game_object().child_count(), 0u) << "no waves before the first start";
  GameObject* play = find<UICubezapMenu>()._uiMenu->find_descendant("Start");
  ASSERT_TRUE(play);
  play->get_component<Button>()->click();
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
  EXPECT_EQ(rt.time().time_scale, 1.0f);
  seconds(30.0f);
  const GameObject& blocks = spawner().game_object();
  ASSERT_GE(blocks.child_count(), 5u);
  size_t stones = 0;
  for (size_t i = 0; i < blocks.child_count(); ++i) {
    const Cube* cube = blocks.child(i).get_component<Cube>();
    if (!cube->locked()) continue;
    ++stones;
    const Vec3 at = world_pose(blocks.child(i)).position;
    EXPECT_GT(at.y, 0.0f);
    EXPECT_LT(at.y, cubezap::kLossZoneTop_wu);
    EXPECT_GT(at.x, 0.0f);
    EXPECT_LT(at.x, cubezap::kFieldWidth_wu);
  }
  EXPECT_GE(stones, 3u) << "blocks that nobody shoots settle and turn to stone";
}

TEST_F(SceneTest, LeavingFromAPauseGivesTheNextSceneNormalTime) {
  rt.register_scene("Next", [](Runtime&) {});
  CubezapManager::RestartGame();
  seconds(1.0f);
  CubezapManager::set_CurrentGameStatus(Status::Pause);
  rt.load_scene("Next");
  frames(1);
  EXPECT_EQ(rt.time().time_scale, 1.0f);
  EXPECT_EQ(CubezapManager::state()._currentGameStatus, Status::Pause);
  EXPECT_EQ(Cube::state().CubeStoneCallback.subscriber_count(), 0u);
  EXPECT_EQ(Scoring::state().ScoreChanged.subscriber_count(), 0u);
  EXPECT_EQ(physics_2d.body_count(), 0u);
}

// The field steps every 0.02 s; at 60 frames a second one frame in six has no step. A falling
// block is drawn between its last two steps, so each frame's picture shows it lower.
TEST_F(SceneTest, AFallingBlockIsDrawnLowerInEveryFrame) {
  start_without_waves();
  drop({16.0f, 16.0f, 0.0f});
  frames(2);
  DrawList list;
  const auto lowest_px = [&] {  // the block's lowest point on the picture (y grows downwards)
    paint_scene(rt, list);
    float lowest = -1.0f;
    const CommandRange room = list.static_layer();
    for (size_t i = room.first + room.count; i < list.commands().size(); ++i)
      if (const auto* t = std::get_if<TrianglesCommand>(&list.commands()[i]))
        for (const DrawVertex& v : list.vertices_of(*t)) lowest = std::max(lowest, v.position_px.y);
    return lowest;
  };
  float last = lowest_px();
  for (int frame = 0; frame < 30; ++frame) {
    frames(1);
    const float now = lowest_px();
    EXPECT_GT(now, last) << "frame " << frame << " (fixed steps so far "
                         << rt.time().fixed_step_count << ")";
    last = now;
  }
}

// One scripted game from a seed: the player fires at a fixed rhythm across the field and
// reloads; the result is a hash of every block's position and turn after 40 s.
class ScriptedGame : public CubezapSceneTest {
 public:
  void TestBody() override {}

  std::uint64_t play_and_hash(std::uint64_t seed) {
    Random::seed(seed);
    CubezapManager::RestartGame();
    for (int frame = 0; frame < 40 * 60; ++frame) {
      if (frame % 20 == 0) {
        const float x = 4.0f + static_cast<float>((frame / 20) % 7) * 4.0f;
        input.set_mouse_position(pixel_of({x, 6.0f}));
        press(frame % 140 == 120 ? MouseButton::Right : MouseButton::Left);
      }
      frames(1);
    }
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the bits of each value
    auto mix = [&](float v) { hash = (hash ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull; };
    const GameObject& blocks = spawner().game_object();
    for (size_t i = 0; i < blocks.child_count(); ++i) {
      const Transform& t = blocks.child(i).transform();
      mix(t.local_position.x);
      mix(t.local_position.y);
      mix(t.local_rotation.z);
    }
    mix(static_cast<float>(blocks.child_count()));
    mix(static_cast<float>(Scoring::currentScore()));
    return hash;
  }
};

std::uint64_t play_and_hash(std::uint64_t seed) {
  return ScriptedGame().play_and_hash(seed);
}

TEST(SceneDeterminism, TheSameSeedAndInputsGiveTheSameField) {
  const std::uint64_t first = play_and_hash(42);
  EXPECT_EQ(play_and_hash(42), first);
  EXPECT_NE(play_and_hash(43), first) << "the hash does see the game";
}

}  // namespace
}  // namespace tiltaim::test
