/*
 * Runs the block waves as one coroutine that loops without end. A restart event clears the
 * children and starts a fresh routine; each turn of its loop spawns one wave, waits, and picks the
 * next from the curves. chain_ holds the running routine's id, which is what lets a new chain
 * replace the old one instead of running beside it.
 */
#include "minigame/spawn_cube.h"

#include <cmath>
#include <string>

#include "core/game_object.h"
#include "core/log.h"
#include "core/physics/box_collider_2d.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/world_transform.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"

namespace tiltaim {

void SpawnCube::on_start() {
  _spawnArea = Ref<BoxCollider2D>(game_object().get_component<BoxCollider2D>());
  CubezapManager::state(game_object().runtime()).RestartGameCallback.subscribe(*this, [this] {
    RestartGame();
  });
}

void SpawnCube::RestartGame() {
  GameObject& self = game_object();
  // Removal waits for the frame's end, so the child count holds while the index runs. This comes
  // before the new chain starts, or the loop could take that chain's first blocks too.
  for (size_t i = 0; i < self.child_count(); ++i) self.runtime().destroy(self.child(i));
  StartNextWave();
}

void SpawnCube::StartNextWave() {
  stop_routine(chain_);
  chain_ = {};
  const Wave w = pick_wave();
  chain_ = start_routine(SpawnType(w.kind, w.count, w.duration_s));
}

SpawnCube::Wave SpawnCube::pick_wave() {
  const auto kind = static_cast<WaveToSpawn>(Random::range_inclusive(0, 2));
  const float clock_s = Scoring::state(game_object().runtime()).currentTime;
  float duration_s = _waveDurationOverTime.evaluate(clock_s);
  // Written as a negation so that a NaN, which fails every comparison, is raised to the minimum as
  // well.
  if (!(duration_s >= kShortestWave_s)) {
    if (!warned_duration_)
      log_warning("wave duration curve gives " + std::to_string(duration_s) + " s at game clock " +
                  std::to_string(clock_s) + " s; waves last at least " +
                  std::to_string(kShortestWave_s) + " s");
    // The flag is not cleared again, so a bad curve warns once and not once per wave.
    warned_duration_ = true;
    duration_s = kShortestWave_s;
  }
  // A curve value of 7.9 gives 7 blocks and 5000 gives 1000; a NaN fails the >= test and gives 0.
  // The cap comes before the cast because converting a float beyond int's range is undefined.
  const float count = _spawnOverTime.evaluate(clock_s);
  // Truncation toward zero, kept inside the range an int holds.
  const int n = count >= 1.0f ? static_cast<int>(std::fmin(count, kMostBlocksPerWave)) : 0;
  return {kind, n, duration_s};
}

void SpawnCube::spawn(int count) {
  for (int i = 0; i < count; ++i) SpawnOneCube();
}

Routine SpawnCube::SpawnType(WaveToSpawn wayToSpawn, int numbToSpawn, float timeCurrentWave) {
  Wave w{wayToSpawn, numbToSpawn, timeCurrentWave};
  for (;;) {
    switch (w.kind) {
      case WaveToSpawn::InBlock:
        spawn(w.count);
        co_await wait_seconds(w.duration_s);
        break;
      case WaveToSpawn::TwoPart: {
        // With 7 blocks over 6 s: 3 now, a wait of 4 s, then 4 more and 2 s to the end. Taking the
        // rest as a difference keeps the odd block.
        const int first = w.count / 2;
        spawn(first);
        co_await wait_seconds((w.duration_s + w.duration_s) / 3.0f);
        spawn(w.count - first);
        co_await wait_seconds(w.duration_s / 3.0f);
        break;
      }
      case WaveToSpawn::OneByOne: {
        int spawned = 0;
        float t_s = 0.0f;
        while (spawned < w.count) {
          // For 4 blocks over 2 s, t_s = 0.5 gives 0.25 and one block due. From 2 s on the
          // fraction stays 1, so all 4 are due and the loop can end.
          const float fraction = std::fmin(std::fmax(t_s / w.duration_s, 0.0f), 1.0f);
          const int due = static_cast<int>(std::floor(static_cast<float>(w.count) * fraction));
          // A long frame can make several blocks due at once; they all spawn in this pass, so slow
          // frames lose none.
          if (due > spawned) spawn(due - spawned);
          spawned = std::max(spawned, due);
          t_s += game_object().runtime().time().delta_s;
          co_await next_frame();
        }
        break;
      }
      // pick_wave draws only the three known kinds, so just a direct call with another value gets
      // here.
      default:
        log_error("Unimplemented");
        break;
    }
    // Picked after the wave's waits, so the curves are read at the clock as it stands when the
    // next wave begins.
    w = pick_wave();
  }
}

void SpawnCube::SpawnOneCube() {
  GameObject& self = game_object();
  // Without a collider the extents are zero and every block starts at the spawner's own position.
  const Vec3 e = _spawnArea ? _spawnArea->bounds().extents_wu : Vec3{};
  // One factor scales all three extents, so the points lie on a diagonal through the spawner's
  // position and do not fill the box: extents (3, 1, 0) with r = -0.5 give an offset of (-1.5,
  // -0.5, 0).
  const float r = Random::range(-1.0f, 1.0f);
  const Vec3 at = world_pose(self).position + e * r;
  GameObject& block = target.instantiate(self.runtime(), &self);
  set_world_position(block, at);
  block.transform().local_rotation = Quat::identity();
  const float sx = static_cast<float>(Random::range_inclusive(1, 4));
  const float sy = static_cast<float>(Random::range_inclusive(1, 4));
  const float sz = static_cast<float>(Random::range_inclusive(1, 4));
  block.transform().local_scale = {sx, sy, sz};
}

}  // namespace tiltaim
