// The score and multiplier display and the menu with its leaderboard, on the scene's own
// widgets.
#include <gtest/gtest.h>

#include <string>

#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "cubezap_scene_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

class DisplayTest : public CubezapSceneTest {
 protected:
  UIScoring& display() const { return find<UIScoring>(); }
  float ring() const { return display()._multiplicatorRound->fill_amount(); }
  std::string level() const { return display()._textMultiplicator->text; }
  UICubezapMenu& menu() const { return find<UICubezapMenu>(); }
  std::vector<const Text*> lines() const {
    std::vector<const Text*> out;
    const GameObject& list = *menu()._leaderboard;
    for (size_t i = 0; i < list.child_count(); ++i)
      if (!list.child(i).destroy_requested()) out.push_back(list.child(i).get_component<Text>());
    return out;
  }
  // Plays until the display's level is `want` (at most `limit_s` seconds).
  bool play_until_level(int want, float limit_s = 10.0f) {
    for (int i = 0; i < static_cast<int>(limit_s / kFrame_s); ++i) {
      if (display().currentMultiplicatorDisplay == want) return true;
      frames(1);
    }
    return display().currentMultiplicatorDisplay == want;
  }
  void end_game() {
    CubezapManager::set_CurrentGameStatus(Status::GameOver);
    CubezapManager::state().GameOverCallback.raise();
  }
};

TEST_F(DisplayTest, TheRingChasesTheMultiplierAndTheLevelStepsUpWhenItFills) {
  start_without_waves();
  Scoring::set_currentMultiplicator(1.6f);
  seconds(6.0f);
  EXPECT_NEAR(ring(), 0.6f, 0.02f);
  EXPECT_EQ(level(), "1");
  Scoring::set_currentMultiplicator(2.2f);
  ASSERT_TRUE(play_until_level(2));
  EXPECT_EQ(level(), "2");
  frames(1);
  EXPECT_TRUE(display()._animMulti->is_in_state("Pop"));
  seconds(6.0f);
  EXPECT_NEAR(ring(), 0.2f, 0.02f);
}

TEST_F(DisplayTest, AFallBackToOneDrainsTheRingThenCountsDownALevelPerFrame) {
  start_without_waves();
  Scoring::set_currentMultiplicator(3.4f);
  ASSERT_TRUE(play_until_level(3));
  seconds(3.0f);
  Scoring::set_currentMultiplicator(1.0f);
  while (ring() > 0.0f) {
    EXPECT_EQ(level(), "3");
    frames(1);
  }
  EXPECT_EQ(level(), "2");
  frames(1);
  EXPECT_EQ(level(), "1");
}

TEST_F(DisplayTest, AWholeMultiplierIsReachedInsteadOfStallingALevelLow) {
  start_without_waves();
  for (int i = 0; i < 5; ++i) Scoring::CubeDestroyed();
  ASSERT_EQ(Scoring::currentMultiplicator(), 4.0f);
  EXPECT_TRUE(play_until_level(4, 30.0f)) << "stuck at " << level();
  // Ten hits give 6.9999995, which scores as 6: the display stays at 6 too.
  for (int i = 0; i < 5; ++i) Scoring::CubeDestroyed();
  ASSERT_TRUE(play_until_level(6));
  seconds(20.0f);
  EXPECT_EQ(level(), "6");
}

TEST_F(DisplayTest, TheScoreShowsAsANumberAndOnlyAChangeToNonZeroPops) {
  start_without_waves();
  Text& score = *display()._textScore;
  Animator& pop = *display()._animScore;
  Scoring::CubeDestroyed();
  EXPECT_EQ(score.text, "10");
  frames(1);
  EXPECT_TRUE(pop.is_in_state("Pop"));
  seconds(0.5f);
  CubezapManager::RestartGame();
  EXPECT_EQ(score.text, "0");
  frames(1);
  EXPECT_FALSE(pop.is_in_state("Pop"));
}

TEST_F(DisplayTest, TheSceneOpensOnTheMenuWithSixZerosNoneRed) {
  EXPECT_TRUE(menu()._uiMenu->active_self());
  EXPECT_FALSE(menu()._hud->active_self());
  frames(1);
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 6u);
  for (const Text* line : shown) {
    EXPECT_EQ(line->text, "0");
    EXPECT_NE(line->colour, UICubezapMenu::kLastScoreColour);
  }
}

TEST_F(DisplayTest, TheLastGamesEntryIsRedUntilTheNextGameEnds) {
  Scoring::set_Leaderboard({100, 90, 80, 0, 0, 0});
  start_without_waves();
  EXPECT_FALSE(menu()._uiMenu->active_self());
  EXPECT_TRUE(menu()._hud->active_self());
  for (int i = 0; i < 4; ++i) Scoring::CubeDestroyed();  // 10 + 10 + 20 + 20 = 60
  end_game();
  EXPECT_TRUE(menu()._uiMenu->active_self());
  frames(1);
  auto shown = lines();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[3]->text, "60");
  EXPECT_EQ(shown[3]->colour, UICubezapMenu::kLastScoreColour);
  EXPECT_NE(shown[2]->colour, UICubezapMenu::kLastScoreColour);
  CubezapManager::RestartGame();
  end_game();  // 0 points: no entry
  frames(1);
  for (const Text* line : lines()) EXPECT_NE(line->colour, UICubezapMenu::kLastScoreColour);
}

TEST_F(DisplayTest, CancelPausesAGameAndTurnsAFinishedOneToPauseWithTheMenuKept) {
  start_without_waves();
  input.press_key(Key::Escape);
  input.release_key(Key::Escape);
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_TRUE(menu()._uiMenu->active_self());
  menu().ButtonStart();
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
  end_game();
  input.press_key(Key::Escape);
  input.release_key(Key::Escape);
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_TRUE(menu()._uiMenu->active_self());
  EXPECT_FALSE(menu()._hud->active_self());
}

}  // namespace
}  // namespace tiltaim::test
