#include "core/random.h"

#include <random>
#include <utility>

#include "core/runtime.h"

namespace tiltaim {
namespace {

struct Generator {
  std::mt19937_64 engine{Random::kDefaultSeed};
};

std::mt19937_64& generator() {
  return Runtime::current_state<Generator>().engine;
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
