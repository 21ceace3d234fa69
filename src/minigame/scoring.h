#pragma once
// The mini-game's score: the running game's score and multiplier, the game clock, the per-frame
// hit and miss flags and the six best scores, kept in the preference store under
// "Leaderboard0" to "Leaderboard5" (integers, best first, 0 when missing). State is process-wide
// (held by the runtime, see State) and survives scene changes; the component in the "Cubezap" scene
// resets it on a restart or a game end and applies the per-frame rule after every frame's updates.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/component.h"
#include "core/event.h"

namespace tiltaim {

class Runtime;

class Scoring : public Component {
  TILTAIM_COMPONENT(Scoring)
 public:
  static constexpr int _sizeLeaderboard = 6;
  static constexpr int _scoreOneCube = 10;
  static constexpr float _multiplicatorUp = 0.6f;  // the float nearest 0.6

  // --- process-wide state, one per runtime ---
  struct State {
    std::optional<std::vector<std::int32_t>> _leaderboard;  // loaded on first read
    std::int32_t _lastScoreIndex = -1;                      // the last finished game's entry, or -1
    std::int32_t _currentScore = 0;
    float _currentMultiplicator = 1.0f;
    // The game clock: seconds of scaled time since the last restart or game end.
    float currentTime = 0.0f;
    bool _cubeShootedThisTurn = false;  // a block was destroyed this frame
    bool _cubeMissThisTurn = false;     // a shot was fired this frame
    Event<> ScoreChanged;
    Event<> MultiplicatorChanged;
  };
  // The state of `runtime`, or of the current runtime; the functions below use the current one.
  static State& state(Runtime& runtime);
  static State& state();

  // The leaderboard, best first, always six entries; read from the store on first use.
  static const std::vector<std::int32_t>& Leaderboard();
  // Replaces the list and writes every entry to the store.
  static void set_Leaderboard(std::vector<std::int32_t> leaderboard);
  static std::int32_t currentScore() { return state()._currentScore; }
  static void set_currentScore(std::int32_t score);
  static float currentMultiplicator() { return state()._currentMultiplicator; }
  static void set_currentMultiplicator(float multiplicator);

  // A shot was fired (before its hits are scored).
  static void CubeMiss();
  // A shot destroyed a block: 10 × the multiplier rounded down, then the multiplier grows by
  // 0.6 in single precision.
  static void CubeDestroyed();
  // Enters a score above the first smaller entry (equal scores go below); none enters when every
  // entry is at least as high.
  static void AddScoreToLeaderboard(std::int32_t newScore);

  // Handlers of the restart and game-end events.
  void RestartGame();
  void GameOver();

 protected:
  void on_start() override;
  // The per-frame rule: the clock advances by the scaled frame time, a frame with a shot but no
  // destroyed block sets the multiplier back to 1, and both flags clear.
  void on_late_update() override;

 private:
  static void reset_game();
};

}  // namespace tiltaim
