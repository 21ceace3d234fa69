#pragma once
// local_network_reachable() asked at most once per interval. Listing the interfaces costs a
// netlink round trip (about 50 us here), and the connection guide asks every frame.
// Supports: any answer function and clock (tests inject both). Does not support: noticing a
// change sooner than the interval; use from more than one thread.

#include <functional>
#include <optional>

#include "core/monotonic_clock.h"
#include "platform/lan/ipv4_interfaces.h"

namespace tiltaim {

struct ReachabilityCacheConfig {
  // Seconds of monotonic time an answer is reused. Default 1 s: a network that comes or goes
  // shows within a second.
  double refresh_interval_s = 1.0;
  // The real question. Empty (default): local_network_reachable() of this host.
  std::function<bool()> probe = nullptr;
  // Monotonic time in seconds. Empty (default): std::chrono::steady_clock.
  std::function<double()> clock_s = nullptr;
};

class ReachabilityCache {
 public:
  explicit ReachabilityCache(ReachabilityCacheConfig config = {}) : config_(std::move(config)) {}

  bool reachable() {
    const double now = clock_or_monotonic(config_.clock_s);
    if (!answer_ || now - asked_at_s_ >= config_.refresh_interval_s) {
      answer_ = config_.probe ? config_.probe() : local_network_reachable();
      asked_at_s_ = now;
    }
    return *answer_;
  }

 private:
  ReachabilityCacheConfig config_;
  std::optional<bool> answer_;
  double asked_at_s_ = 0;
};

}  // namespace tiltaim
