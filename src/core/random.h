#pragma once
// The program's one generator of uniform random numbers, held by the current runtime (one per
// runtime, starting at kDefaultSeed). Everything that draws at random (wave kinds, spawn points,
// block sizes, break-up forces, effect angles, particles) draws from it, so a run seeded with the
// same value and given the same inputs draws the same numbers in the same order, whatever ran
// before it in the process. Main thread only.

#include <cstdint>

namespace tiltaim {

class Random {
 public:
  // The seed a runtime starts with when nobody seeds it.
  static constexpr std::uint64_t kDefaultSeed = 0x5EED;

  // Restarts the sequence.
  static void seed(std::uint64_t seed);
  // A float drawn uniformly from [min, max], both ends included; min > max swaps them.
  static float range(float min, float max);
  // An integer drawn uniformly from [min, max], both ends included; min > max swaps them.
  static int range_inclusive(int min, int max);
};

}  // namespace tiltaim
