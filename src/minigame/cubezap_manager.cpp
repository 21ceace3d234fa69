#include "minigame/cubezap_manager.h"

#include "core/runtime.h"
#include "minigame/scoring.h"

namespace tiltaim {

CubezapManager::Status CubezapManager::_currentGameStatus = CubezapManager::Status::Pause;
Event<CubezapManager::Status> CubezapManager::CurrentGameStatusCallback;
Event<> CubezapManager::RestartGameCallback;
Event<> CubezapManager::GameOverCallback;

namespace {

void set_time_scale(float scale) {
  if (Runtime::exists()) Runtime::current().set_time_scale(scale);
}

}  // namespace

void CubezapManager::set_CurrentGameStatus(Status status) {
  _currentGameStatus = status;
  set_time_scale(status == Status::InGame ? 1.0f : 0.0f);
  CurrentGameStatusCallback.raise(status);
}

void CubezapManager::RestartGame() {
  // The clock is reset before anyone hears of the restart: the spawner sizes its first wave
  // from it, and it may have subscribed before the scoring's own reset.
  Scoring::currentTime = 0.0f;
  RestartGameCallback.raise();
  set_CurrentGameStatus(Status::InGame);
}

void CubezapManager::on_start() {
  set_CurrentGameStatus(_currentGameStatus);
}

void CubezapManager::on_destroy() {
  CurrentGameStatusCallback.clear();
  RestartGameCallback.clear();
  GameOverCallback.clear();
  _currentGameStatus = Status::Pause;
  set_time_scale(1.0f);
}

}  // namespace tiltaim
