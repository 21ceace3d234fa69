#pragma once
// Seconds on the monotonic clock (its origin is arbitrary: only differences mean something).
// Components and backends that time things take an optional clock in their config, so tests can
// drive them; `clock_or_monotonic` reads that clock when one is given.

#include <chrono>
#include <functional>

namespace tiltaim {

inline double monotonic_now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double clock_or_monotonic(const std::function<double()>& clock_s) {
  return clock_s ? clock_s() : monotonic_now_s();
}

}  // namespace tiltaim
