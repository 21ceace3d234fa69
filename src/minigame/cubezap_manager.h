#pragma once
// The mini-game's status: in game, paused or over, with its three notifications. The status sets
// the runtime's time scale: 1 in game, 0 while paused or over, so the game clock, the physics
// and every scaled wait stand still while the menu is shown. State is process-wide (held by the
// runtime, see State); the component in the "Cubezap" scene applies it when it starts and resets it
// when it goes.
//
// NOTE: the time scale that the status set would stay in force after the scene ends; the
// component's destruction puts it back to 1, so the scene that follows runs in normal time (the
// phone's timed clicks and the connection manager's checks count scaled time there).

#include <cstdint>

#include "core/component.h"
#include "core/event.h"

namespace tiltaim {

class Runtime;

class CubezapManager : public Component {
  TILTAIM_COMPONENT(CubezapManager)
 public:
  enum class Status : std::int32_t { InGame = 0, Pause = 1, GameOver = 2 };

  // --- process-wide state, one per runtime ---
  struct State {
    Status _currentGameStatus = Status::Pause;
    // Raised on every write of the status, with the new value.
    Event<Status> CurrentGameStatusCallback;
    // Raised by RestartGame before the status becomes InGame.
    Event<> RestartGameCallback;
    // Raised by the loss zone when a game ends.
    Event<> GameOverCallback;
  };
  // The state of `runtime`, or of the current runtime; the functions below use the current one.
  static State& state(Runtime& runtime);
  static State& state();

  static Status CurrentGameStatus() { return state()._currentGameStatus; }
  // Stores the status, sets the time scale (0 for Pause and GameOver, 1 for InGame) and raises
  // CurrentGameStatusCallback; all of it also when the value does not change.
  static void set_CurrentGameStatus(Status status);
  // A new game: the game clock goes back to 0, RestartGameCallback is raised, then the status
  // becomes InGame. There is no resume.
  static void RestartGame();

 protected:
  void on_start() override;
  void on_destroy() override;
};

}  // namespace tiltaim
