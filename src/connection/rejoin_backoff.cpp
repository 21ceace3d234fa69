/*
 * Turns the count of failures in a row into a due time, using capped exponential pauses that are
 * randomly shortened.
 */
#include "connection/rejoin_backoff.h"

#include <algorithm>
#include <cmath>

namespace tiltaim {

RejoinBackoff::RejoinBackoff(RejoinBackoffConfig config, std::uint32_t seed)
    : config_(config), random_(seed) {}

void RejoinBackoff::failed(double now_s) {
  // With the defaults the pauses run 1, 2, 4, 8, 16, then 30 s (32 capped); the exponent stops at
  // 64.
  const double grown =
      config_.first_pause_s * std::pow(std::max(config_.growth, 1.0), std::min(failures_, 64));
  const double pause_s = std::min(grown, config_.longest_pause_s);
  const double cut =
      std::uniform_real_distribution<double>(0.0, std::clamp(config_.jitter, 0.0, 1.0))(random_);
  ++failures_;
  due_s_ = now_s + pause_s * (1.0 - cut);
}

std::optional<double> RejoinBackoff::seconds_left(double now_s) const {
  if (!due_s_) return std::nullopt;
  return std::max(0.0, *due_s_ - now_s);
}

}  // namespace tiltaim
