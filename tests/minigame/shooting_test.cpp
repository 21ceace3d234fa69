// Shooting through the mouse pointer and the named buttons: the aim on the field's plane, the
// shot circle, the six-shot magazine and its display.
#include <gtest/gtest.h>

#include "core/ui/rect_transform.h"
#include "cubezap_scene_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

class ShootingTest : public CubezapSceneTest {
 protected:
  ShootingTest() { start_without_waves(); }
  size_t reload_signs() const { return shooter()._ui->child_count(); }
};

TEST_F(ShootingTest, AShotHitsEveryMovingBlockInItsCircleAndScoresEach) {
  Cube& a = drop({10.0f, 12.0f, 0});
  Cube& b = drop({11.4f, 12.0f, 0});
  Cube& far = drop({20.0f, 12.0f, 0});
  frames(1);
  fire_at({10.7f, 12.0f - 0.1f});  // within 1 wu of both edges, after one frame of falling
  EXPECT_TRUE(a.locked());
  EXPECT_TRUE(b.locked());
  EXPECT_FALSE(far.locked());
  EXPECT_EQ(Scoring::currentScore(), 20);
  EXPECT_FLOAT_EQ(Scoring::currentMultiplicator(), 2.2f) << "a shot that hits keeps the streak";
  EXPECT_EQ(ShootAndReload::state()._currentAmmo, 5);
}

TEST_F(ShootingTest, TheAimIsThePointUnderThePointerOnTheFieldsPlane) {
  const Vec2 px = pixel_of({7.5f, 4.0f});
  const Vec3 back = camera().screen_to_world(px, -cubezap::kCameraZ_wu);
  EXPECT_NEAR(back.x, 7.5f, 1e-3f);
  EXPECT_NEAR(back.y, 4.0f, 1e-3f);
  EXPECT_NEAR(back.z, 0.0f, 1e-3f);
  fire_at({7.5f, 4.0f});
  GameObject& effect = shooter().game_object().child(0);
  EXPECT_EQ(effect.name(), "Impact");
  EXPECT_NEAR(world_pose(effect).position.z, -5.0f, 1e-3f) << "5 wu nearer the camera";
  seconds(0.6f);
  EXPECT_EQ(shooter().game_object().child_count(), 0u) << "gone after its animation";
}

TEST_F(ShootingTest, AShotAtStoneOnlyCostsAShotAndTheStreak) {
  Cube& stone = drop({10.0f, 0.5f, 0});
  seconds(1.5f);
  ASSERT_TRUE(stone.locked());
  Scoring::CubeDestroyed();
  frames(1);
  fire_at({10.0f, 0.5f});
  EXPECT_EQ(Scoring::currentScore(), 10);
  EXPECT_EQ(Scoring::currentMultiplicator(), 1.0f);
  EXPECT_EQ(ShootAndReload::state()._currentAmmo, 5);
}

struct MagazineCase {
  const char* name;
  int ammo_before;
  bool fire;
  bool reload;
  Status status;
  int ammo_after;
  size_t reload_signs;
};

class Magazine : public ShootingTest, public ::testing::WithParamInterface<MagazineCase> {};

TEST_P(Magazine, FireThenReloadInOneFrame) {
  const MagazineCase& c = GetParam();
  ShootAndReload::state()._currentAmmo = c.ammo_before;
  CubezapManager::set_CurrentGameStatus(c.status);
  const float multiplier_before = Scoring::currentMultiplicator() + 2.0f;
  Scoring::set_currentMultiplicator(multiplier_before);
  input.set_mouse_position(pixel_of({16, 8}));
  if (c.fire) press(MouseButton::Left);
  if (c.reload) press(MouseButton::Right);
  frames(1);
  EXPECT_EQ(ShootAndReload::state()._currentAmmo, c.ammo_after);
  EXPECT_EQ(reload_signs(), c.reload_signs);
  const bool shot = c.fire && c.ammo_before > 0 && c.status == Status::InGame;
  EXPECT_EQ(Scoring::currentMultiplicator(), shot ? 1.0f : multiplier_before)
      << "a shot that hits nothing is a miss; no shot, no miss";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Magazine,
    ::testing::Values(MagazineCase{"LastShot", 1, true, false, Status::InGame, 0, 0},
                      MagazineCase{"EmptyShowsTheSign", 0, true, false, Status::InGame, 0, 1},
                      MagazineCase{"EmptyFireAndReload", 0, true, true, Status::InGame, 6, 1},
                      MagazineCase{"ShotThenRefill", 3, true, true, Status::InGame, 6, 0},
                      MagazineCase{"ReloadWhenFull", 6, false, true, Status::InGame, 6, 0},
                      MagazineCase{"PausedIgnoresFire", 2, true, false, Status::Pause, 2, 0},
                      MagazineCase{"OverIgnoresReload", 2, false, true, Status::GameOver, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, TheDisplayShowsOneIconPerShotAndTheReloadSignWhenEmpty) {
  GameObject& icons = *find<UIAmmo>()._transfromAmmo;
  GameObject& reload = *find<UIAmmo>()._reload;
  EXPECT_EQ(icons.child_count(), 6u);
  ShootAndReload::state()._currentAmmo = 1;
  fire_at({16, 8});
  frames(1);
  EXPECT_EQ(icons.child_count(), 0u);
  EXPECT_TRUE(reload.active_self());
  fire_at({16, 8});
  ASSERT_EQ(reload_signs(), 1u);
  const auto* sign = shooter()._ui->child(0).get_component<RectTransform>();
  EXPECT_EQ(sign->anchored_position,
            (Vec2{pixel_of({16, 8}).x,
                  shooter()._ui->get_component<RectTransform>()->size().y - pixel_of({16, 8}).y}))
      << "at the pointer, in the layer's pixels";
  press(MouseButton::Middle);
  frames(2);
  EXPECT_EQ(icons.child_count(), 6u);
  EXPECT_FALSE(reload.active_self());
}

TEST_F(ShootingTest, TheMagazineSurvivesARestartAndIsFullOnEveryEntry) {
  ShootAndReload::state()._currentAmmo = 2;
  CubezapManager::set_CurrentGameStatus(Status::GameOver);
  CubezapManager::RestartGame();
  frames(1);
  EXPECT_EQ(ShootAndReload::state()._currentAmmo, 2);
  rt.destroy(shooter().game_object());
  frames(1);
  rt.create_object("Shooter").add_component<ShootAndReload>();
  frames(1);
  EXPECT_EQ(ShootAndReload::state()._currentAmmo, 6);
}

}  // namespace
}  // namespace tiltaim::test
