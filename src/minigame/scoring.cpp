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

std::optional<std::vector<std::int32_t>> Scoring::_leaderboard;
std::int32_t Scoring::_lastScoreIndex = -1;
std::int32_t Scoring::_currentScore = 0;
float Scoring::_currentMultiplicator = 1.0f;
float Scoring::currentTime = 0.0f;
bool Scoring::_cubeShootedThisTurn = false;
bool Scoring::_cubeMissThisTurn = false;
Event<> Scoring::ScoreChanged;
Event<> Scoring::MultiplicatorChanged;

namespace {

std::string leaderboard_key(size_t index) {
  return "Leaderboard" + std::to_string(index);
}

}  // namespace

const std::vector<std::int32_t>& Scoring::Leaderboard() {
  if (!_leaderboard) {
    _leaderboard.emplace();
    const Preferences* prefs = platform().prefs;
    for (size_t i = 0; i < _sizeLeaderboard; ++i)
      _leaderboard->push_back(prefs ? prefs->get_int(leaderboard_key(i), 0) : 0);
  }
  return *_leaderboard;
}

void Scoring::set_Leaderboard(std::vector<std::int32_t> leaderboard) {
  _leaderboard = std::move(leaderboard);
  if (Preferences* prefs = platform().prefs)
    for (size_t i = 0; i < _leaderboard->size(); ++i)
      prefs->set_int(leaderboard_key(i), (*_leaderboard)[i]);
}

void Scoring::set_currentScore(std::int32_t score) {
  _currentScore = score;
  ScoreChanged.raise();
}

void Scoring::set_currentMultiplicator(float multiplicator) {
  _currentMultiplicator = multiplicator;
  MultiplicatorChanged.raise();
}

void Scoring::CubeMiss() {
  _cubeMissThisTurn = true;
}

void Scoring::CubeDestroyed() {
  _cubeShootedThisTurn = true;
  // The multiplier before this block's increase counts. The sum is taken in 64 bits and held at
  // the largest score, so an endless streak cannot wrap the score negative.
  const std::int64_t sum =
      std::int64_t{_currentScore} +
      std::int64_t{_scoreOneCube} * static_cast<std::int64_t>(std::floor(_currentMultiplicator));
  set_currentScore(static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max())));
  set_currentMultiplicator(_currentMultiplicator + _multiplicatorUp);
}

void Scoring::AddScoreToLeaderboard(std::int32_t newScore) {
  std::vector<std::int32_t> board = Leaderboard();
  for (size_t i = 0; i < board.size(); ++i) {
    if (board[i] < newScore) {
      _lastScoreIndex = static_cast<std::int32_t>(i);
      board.insert(board.begin() + static_cast<std::ptrdiff_t>(i), newScore);
      board.pop_back();
      set_Leaderboard(std::move(board));
      return;
    }
  }
  _lastScoreIndex = -1;
}

void Scoring::reset_game() {
  set_currentScore(0);
  set_currentMultiplicator(1.0f);
  currentTime = 0.0f;
}

void Scoring::RestartGame() {
  reset_game();
}

void Scoring::GameOver() {
  AddScoreToLeaderboard(_currentScore);
  // One line a game, for whoever reads the log: how it ended and where it ranked.
  log_info("Cubezap: game over with " + std::to_string(_currentScore) + " points, " +
           (_lastScoreIndex >= 0 ? "leaderboard place " + std::to_string(_lastScoreIndex + 1)
                                 : std::string("not in the leaderboard")) +
           " after " + std::to_string(static_cast<int>(currentTime)) + " s");
  reset_game();
}

void Scoring::on_start() {
  CubezapManager::RestartGameCallback.subscribe(*this, [this] { RestartGame(); });
  CubezapManager::GameOverCallback.subscribe(*this, [this] { GameOver(); });
}

void Scoring::on_late_update() {
  currentTime += game_object().runtime().time().delta_s;
  if (_cubeMissThisTurn && !_cubeShootedThisTurn) set_currentMultiplicator(1.0f);
  _cubeShootedThisTurn = false;
  _cubeMissThisTurn = false;
}

}  // namespace tiltaim
