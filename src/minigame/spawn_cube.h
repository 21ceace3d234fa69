#pragma once
// The spawner: from the first restart on it runs one chain of waves, each sized and timed by two
// curves of the game clock, and drops blocks along its spawn line. Blocks are its children, so a
// restart (which clears the field) and the scene's end remove them.
//
// Wave kinds: InBlock spawns the whole wave at once and waits its duration; TwoPart spawns half
// (rounded down) at once, the rest two thirds into the wave, and ends at its duration; OneByOne
// spreads the blocks evenly over the duration (the first once 1/n of it has passed, the last at
// its end) and the next wave follows one frame after the last block. Waits count scaled time, so
// the chain stands still while the game is paused or over.
//
// Curve values are sanitised: a count below 0 (or not a number) is 0, and a duration shorter
// than kShortestWave_s (0 or negative included) is raised to it with a warning, so a bad curve
// can neither divide by zero nor stall or flood the chain.

#include <cstdint>

#include "core/component.h"
#include "core/float_curve.h"
#include "core/handle.h"
#include "core/object_template.h"
#include "core/routine.h"

namespace tiltaim {

class BoxCollider2D;

class SpawnCube : public Component {
  TILTAIM_COMPONENT(SpawnCube)
 public:
  enum class WaveToSpawn : std::int32_t { InBlock = 0, OneByOne = 1, TwoPart = 2 };

  static constexpr float kShortestWave_s = 0.1f;
  static constexpr int kMostBlocksPerWave = 1000;

  ObjectTemplate target;             // the block each spawn copies
  FloatCurve _spawnOverTime;         // blocks per wave, by game clock (s)
  FloatCurve _waveDurationOverTime;  // seconds per wave, by game clock (s)
  Ref<BoxCollider2D> _spawnArea;     // its own, taken when it starts

  // Handler of CubezapManager::RestartGameCallback: clears the field and starts a new chain.
  void RestartGame();
  // Replaces the running chain (if any) with one that starts with a wave picked now.
  void StartNextWave();
  // The chain, starting with the given wave: after it, each wave's end picks the next one.
  // A kind outside the three writes "Unimplemented" to the log and goes on with the next wave.
  Routine SpawnType(WaveToSpawn wayToSpawn, int numbToSpawn, float timeCurrentWave);
  // Drops one block at a random point of the spawn line, stretched 1 to 4 times on each axis.
  void SpawnOneCube();

 protected:
  void on_start() override;

 private:
  struct Wave {
    WaveToSpawn kind;
    int count;
    float duration_s;
  };
  // The next wave: a kind drawn at random, its count and duration from the curves at the clock.
  Wave pick_wave();
  void spawn(int count);

  RoutineId chain_;
  bool warned_duration_ = false;
};

}  // namespace tiltaim
