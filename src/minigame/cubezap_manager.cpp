#include "minigame/cubezap_manager.h"

#include "core/game_object.h"
#include "core/runtime.h"
#include "minigame/scoring.h"

namespace tiltaim {

CubezapManager::State& CubezapManager::state(Runtime& runtime) {
  return runtime.state<State>();
}

CubezapManager::State& CubezapManager::state() {
  return Runtime::current_state<State>();
}

void CubezapManager::set_CurrentGameStatus(Status status) {
  Runtime& runtime = Runtime::current();
  State& s = state(runtime);
  s._currentGameStatus = status;
  runtime.set_time_scale(status == Status::InGame ? 1.0f : 0.0f);
  s.CurrentGameStatusCallback.raise(status);
}

void CubezapManager::RestartGame() {
  // The clock is reset before anyone hears of the restart: the spawner sizes its first wave
  // from it, and it may have subscribed before the scoring's own reset.
  Scoring::state().currentTime = 0.0f;
  state().RestartGameCallback.raise();
  set_CurrentGameStatus(Status::InGame);
}

void CubezapManager::on_start() {
  set_CurrentGameStatus(state(game_object().runtime())._currentGameStatus);
}

void CubezapManager::on_destroy() {
  Runtime& runtime = game_object().runtime();
  State& s = state(runtime);
  s.CurrentGameStatusCallback.clear();
  s.RestartGameCallback.clear();
  s.GameOverCallback.clear();
  s._currentGameStatus = Status::Pause;
  runtime.set_time_scale(1.0f);
}

}  // namespace tiltaim
