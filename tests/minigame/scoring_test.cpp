// Game status and scoring: the status and its time scale, the multiplier's single-precision
// accumulation and per-frame miss rule, the game clock, and the stored leaderboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"
#include "minigame_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

class ScoringTest : public MinigameTest {
 protected:
  GameObject& manager = rt.create_object("GameManager");
  CubezapManager& status = manager.add_component<CubezapManager>();
  Scoring& scoring = manager.add_component<Scoring>();
  ScoringTest() { frames(1); }
};

TEST(ScoringRules, TwelveSingleHitsFromOneScoreInSinglePrecisionSteps) {
  Runtime runtime;  // holds the score
  std::vector<int> worth;
  for (int i = 0; i < 12; ++i) {
    const int before = Scoring::currentScore();
    Scoring::CubeDestroyed();
    worth.push_back(Scoring::currentScore() - before);
    if (i == 4) {
      EXPECT_EQ(Scoring::currentMultiplicator(), 4.0f) << "exactly 4 after five hits";
    }
    if (i == 9) {
      EXPECT_EQ(Scoring::currentMultiplicator(), 6.9999995f) << "just under 7";
    }
  }
  EXPECT_EQ(worth, (std::vector<int>{10, 10, 20, 20, 30, 40, 40, 50, 50, 60, 60, 70}));
}

TEST_F(ScoringTest, OneShotThatDestroysTwoKeepsTheMultiplierAndAMissResetsIt) {
  int score_events = 0;
  Scoring::state().ScoreChanged.subscribe([&] { ++score_events; });
  Scoring::CubeMiss();
  Scoring::CubeDestroyed();
  Scoring::CubeDestroyed();
  frames(1);
  EXPECT_EQ(Scoring::currentScore(), 20);
  EXPECT_FLOAT_EQ(Scoring::currentMultiplicator(), 2.2f);
  EXPECT_EQ(score_events, 2);
  Scoring::CubeDestroyed();
  EXPECT_EQ(Scoring::currentScore(), 40) << "the next block is worth 20";
  frames(1);
  for (int i = 0; i < 5; ++i) Scoring::CubeDestroyed();
  frames(1);
  ASSERT_FLOAT_EQ(Scoring::currentMultiplicator(), 5.8f);
  Scoring::CubeMiss();
  EXPECT_FLOAT_EQ(Scoring::currentMultiplicator(), 5.8f) << "forgiven until the frame ends";
  frames(1);
  EXPECT_EQ(Scoring::currentMultiplicator(), 1.0f);
  EXPECT_EQ(Scoring::state()._cubeMissThisTurn, false);
}

TEST_F(ScoringTest, TheSceneOpensPausedAndStatusWritesAlwaysSetTheScaleAndNotify) {
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_EQ(rt.time().time_scale, 0.0f) << "the manager applied Pause when it started";
  std::vector<Status> heard;
  CubezapManager::state().CurrentGameStatusCallback.subscribe(
      [&](Status s) { heard.push_back(s); });
  rt.set_time_scale(1.0f);
  CubezapManager::set_CurrentGameStatus(Status::Pause);
  EXPECT_EQ(rt.time().time_scale, 0.0f);
  CubezapManager::RestartGame();
  EXPECT_EQ(rt.time().time_scale, 1.0f);
  CubezapManager::set_CurrentGameStatus(Status::GameOver);
  EXPECT_EQ(rt.time().time_scale, 0.0f);
  EXPECT_EQ(heard, (std::vector<Status>{Status::Pause, Status::InGame, Status::GameOver}));
}

TEST_F(ScoringTest, TheClockCountsScaledTimeInGameOnlyAndAnAbandonedGameIsNotEntered) {
  CubezapManager::RestartGame();
  seconds(2.0f);
  EXPECT_NEAR(Scoring::state().currentTime, 2.0f, 0.02f);
  Scoring::CubeDestroyed();
  CubezapManager::set_CurrentGameStatus(Status::Pause);
  seconds(3.0f);
  EXPECT_NEAR(Scoring::state().currentTime, 2.0f, 0.02f) << "stands still while paused";
  CubezapManager::RestartGame();
  EXPECT_EQ(Scoring::currentScore(), 0);
  EXPECT_EQ(Scoring::state().currentTime, 0.0f);
  EXPECT_EQ(Scoring::Leaderboard()[0], 0) << "the abandoned 10 points never entered";
  Scoring::CubeDestroyed();
  CubezapManager::set_CurrentGameStatus(Status::GameOver);
  CubezapManager::state().GameOverCallback.raise();
  EXPECT_EQ(Scoring::Leaderboard()[0], 10);
  EXPECT_EQ(Scoring::state()._lastScoreIndex, 0);
  EXPECT_EQ(Scoring::currentScore(), 0);
  seconds(1.0f);
  EXPECT_EQ(Scoring::state().currentTime, 0.0f) << "stands still after a game over";
}

TEST_F(ScoringTest, TheClockIsBackAtZeroForEveryRestartListenerWhateverTheirOrder) {
  // A listener that subscribed before the scoring (as a spawner that started first does).
  CubezapManager::state().RestartGameCallback.clear();
  float clock_heard = -1.0f;
  CubezapManager::state().RestartGameCallback.subscribe(
      [&] { clock_heard = Scoring::state().currentTime; });
  CubezapManager::state().RestartGameCallback.subscribe(scoring, [this] { scoring.RestartGame(); });
  CubezapManager::RestartGame();
  seconds(5.0f);
  CubezapManager::set_CurrentGameStatus(Status::Pause);
  CubezapManager::RestartGame();
  EXPECT_EQ(clock_heard, 0.0f);
}

TEST_F(ScoringTest, LeavingTheSceneDropsItsHandlersAndPutsTimeBackToNormal) {
  CubezapManager::RestartGame();
  CubezapManager::set_CurrentGameStatus(Status::GameOver);
  ASSERT_EQ(rt.time().time_scale, 0.0f);
  int heard = 0;
  CubezapManager::state().CurrentGameStatusCallback.subscribe([&](Status) { ++heard; });
  rt.destroy(manager);
  frames(1);
  EXPECT_EQ(CubezapManager::state()._currentGameStatus, Status::Pause);
  EXPECT_EQ(rt.time().time_scale, 1.0f);
  EXPECT_EQ(CubezapManager::state().CurrentGameStatusCallback.subscriber_count(), 0u);
  EXPECT_EQ(CubezapManager::state().RestartGameCallback.subscriber_count(), 0u);
  EXPECT_EQ(heard, 0) << "written straight, without an event";
}

struct Insertion {
  std::vector<int> stored;
  int score;
  std::vector<int> after;
  int index;
};

class LeaderboardInsertion : public MinigameTest,
                             public ::testing::WithParamInterface<Insertion> {};

TEST_P(LeaderboardInsertion, GoesBelowEqualScoresAndWritesAllSixKeys) {
  const Insertion& c = GetParam();
  for (size_t i = 0; i < c.stored.size(); ++i)
    prefs.set_int("Leaderboard" + std::to_string(i), c.stored[i]);
  Scoring::AddScoreToLeaderboard(c.score);
  EXPECT_EQ(Scoring::Leaderboard(), c.after);
  EXPECT_EQ(Scoring::state()._lastScoreIndex, c.index);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(prefs.get_int("Leaderboard" + std::to_string(i), -1), c.after[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaderboardInsertion,
                         ::testing::Values(
                             // Six zeros and a game of 0 points: nothing enters.
                             Insertion{{0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0}, -1},
                             Insertion{{50, 40, 30, 30, 0, 0}, 40, {50, 40, 40, 30, 30, 0}, 2},
                             Insertion{{50, 40, 30, 30, 0, 0}, 30, {50, 40, 30, 30, 30, 0}, 4},
                             Insertion{{50, 40, 30, 30, 0, 0}, 70, {70, 50, 40, 30, 30, 0}, 0},
                             Insertion{
                                 {50, 40, 30, 30, 20, 10}, 10, {50, 40, 30, 30, 20, 10}, -1}));

TEST_F(MinigameTest, AFreshInstallationReadsSixZerosAndMissingKeysStayUnwrittenUntilAnEntry) {
  prefs.set_int("Leaderboard1", 90);
  EXPECT_EQ(Scoring::Leaderboard(), (std::vector<int>{0, 90, 0, 0, 0, 0}));
  Scoring::AddScoreToLeaderboard(0);
  EXPECT_FALSE(prefs.has_key("Leaderboard0"));
  EXPECT_EQ(Scoring::state()._lastScoreIndex, -1);
}

}  // namespace
}  // namespace tiltaim::test
