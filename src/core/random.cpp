#include "core/random.h"

#include <random>
#include <utility>

namespace tiltaim {
namespace {

std::mt19937_64& generator() {
  static std::mt19937_64 g(Random::kDefaultSeed);
  return g;
}

}  // namespace

void Random::seed(std::uint64_t seed) {
  generator().seed(seed);
}

float Random::range(float min, float max) {
  if (min > max) std::swap(min, max);
  // 24 random bits over 2^24 - 1 reach both ends exactly, and every step is a float.
  constexpr std::uint64_t kSteps = (std::uint64_t{1} << 24) - 1;
  const float unit = static_cast<float>(generator()() >> 40) / static_cast<float>(kSteps);
  return min + (max - min) * unit;
}

int Random::range_inclusive(int min, int max) {
  if (min > max) std::swap(min, max);
  return std::uniform_int_distribution<int>(min, max)(generator());
}

}  // namespace tiltaim
