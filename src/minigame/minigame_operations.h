#pragma once

namespace tiltaim {

// Script operations of the mini-game: CubezapManager.RestartGame, UICubezapMenu.ButtonStart,
// UICubezapMenu.ButtonPause, and Random.Seed N (restarts the random sequence, for replayable
// runs).
void register_minigame_operations();

}  // namespace tiltaim
