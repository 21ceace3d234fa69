#pragma once
// How often a message that repeats is logged: its 1st, 10th, 100th, 1000th... occurrence, so a
// failure repeated every frame or for every packet stays visible without flooding the log. The
// runtime's step errors and the networking layer's dropped input both count this way.

#include <cstdint>

namespace tiltaim {

// Whether the `n`-th occurrence (counting from 1) is logged.
constexpr bool is_logged_occurrence(std::uint64_t n) {
  if (n == 0) return false;
  while (n % 10 == 0) n /= 10;
  return n == 1;
}

}  // namespace tiltaim
