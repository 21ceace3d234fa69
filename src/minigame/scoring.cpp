/*
 * Keeps score, multiplier, clock and leaderboard in state shared through the runtime, so blocks
 * and shots report through static functions without needing the component. During a frame's
 * updates they set flags and raise the score; the late update then settles the multiplier and
 * clears the flags. At a game end the score is ranked, logged and only then reset. The score and
 * multiplier setters raise their events on every call, even when the value stays the same.
 */
#include "minigame/scoring.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/game_object.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "minigame/cubezap_manager.h"

namespace tiltaim {

Scoring::State& Scoring::state(Runtime& runtime) {
  return runtime.state<State>();
}

Scoring::State& Scoring::state() {
  return Runtime::current_state<State>();
}

namespace {

std::string leaderboard_key(size_t index) {
  return "Leaderboard" + std::to_string(index);
}

}  // namespace

const std::vector<std::int32_t>& Scoring::Leaderboard() {
  auto& board = state()._leaderboard;
  // Later calls return the cached list, so values changed in the store by other code are not
  // picked up. Without a store the list is six zeros.
  if (!board) {
    board.emplace();
    const Preferences* prefs = platform().prefs;
    for (size_t i = 0; i < _sizeLeaderboard; ++i)
      board->push_back(prefs ? prefs->get_int(leaderboard_key(i), 0) : 0);
  }
  return *board;
}

void Scoring::set_Leaderboard(std::vector<std::int32_t> leaderboard) {
  auto& board = state()._leaderboard;
  board = std::move(leaderboard);
  if (Preferences* prefs = platform().prefs)
    for (size_t i = 0; i < board->size(); ++i) prefs->set_int(leaderboard_key(i), (*board)[i]);
}

void Scoring::set_currentScore(std::int32_t score) {
  State& s = state();
  s._currentScore = score;
  s.ScoreChanged.raise();
}

void Scoring::set_currentMultiplicator(float multiplicator) {
  State& s = state();
  s._currentMultiplicator = multiplicator;
  s.MultiplicatorChanged.raise();
}

void Scoring::CubeMiss() {
  state()._cubeMissThisTurn = true;
}

void Scoring::CubeDestroyed() {
  State& s = state();
  s._cubeShootedThisTurn = true;
  // The multiplier before this block's increase counts. The sum is taken in 64 bits and held at
  // the largest score, so an endless streak cannot wrap the score negative.
  const std::int64_t sum =
      std::int64_t{s._currentScore} +
      std::int64_t{_scoreOneCube} * static_cast<std::int64_t>(std::floor(s._currentMultiplicator));
  set_currentScore(static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max())));
  // From a multiplier of 1.0, three blocks in a row bring 10, 10 and 20 points, because 1.0, 1.6
  // and 2.2 round down to 1, 1 and 2.
  set_currentMultiplicator(s._currentMultiplicator + _multiplicatorUp);
}

void Scoring::AddScoreToLeaderboard(std::int32_t newScore) {
  std::vector<std::int32_t> board = Leaderboard();
  for (size_t i = 0; i < board.size(); ++i) {
    // The strict comparison places a tie below its equals: entering 30 into 50, 30, 10, 0, 0, 0
    // stops at index 2 and gives 50, 30, 30, 10, 0, 0, with the last entry dropped.
    if (board[i] < newScore) {
      state()._lastScoreIndex = static_cast<std::int32_t>(i);
      board.insert(board.begin() + static_cast<std::ptrdiff_t>(i), newScore);
      board.pop_back();
      set_Leaderboard(std::move(board));
      return;
    }
  }
  state()._lastScoreIndex = -1;
}

void Scoring::reset_game() {
  set_currentScore(0);
  set_currentMultiplicator(1.0f);
  state().currentTime = 0.0f;
}

void Scoring::RestartGame() {
  reset_game();
}

void Scoring::GameOver() {
  // Held by reference, so the log line below sees the _lastScoreIndex that AddScoreToLeaderboard
  // has just written.
  const State& s = state(game_object().runtime());
  AddScoreToLeaderboard(s._currentScore);
  // One line a game, for whoever reads the log: how it ended and where it ranked.
  log_info("Cubezap: game over with " + std::to_string(s._currentScore) + " points, " +
           (s._lastScoreIndex >= 0 ? "leaderboard place " + std::to_string(s._lastScoreIndex + 1)
                                   : std::string("not in the leaderboard")) +
           " after " + std::to_string(static_cast<int>(s.currentTime)) + " s");
  // Must stay last, since it clears the score and the clock that the lines above use.
  reset_game();
}

void Scoring::on_start() {
  CubezapManager::State& game = CubezapManager::state(game_object().runtime());
  game.RestartGameCallback.subscribe(*this, [this] { RestartGame(); });
  game.GameOverCallback.subscribe(*this, [this] { GameOver(); });
}

void Scoring::on_late_update() {
  State& s = state(game_object().runtime());
  s.currentTime += game_object().runtime().time().delta_s;
  // Every shot sets the miss flag, even one that hits, so the multiplier is lost only when no
  // block was destroyed in the same frame.
  if (s._cubeMissThisTurn && !s._cubeShootedThisTurn) set_currentMultiplicator(1.0f);
  s._cubeShootedThisTurn = false;
  s._cubeMissThisTurn = false;
}

}  // namespace tiltaim
