#include "platform/sensors/replay_source.h"

#include <algorithm>
#include <cassert>

namespace tiltaim {

ReplaySource::ReplaySource(std::vector<ReplayKey> keys, ClockFn clock_s)
    : keys_(std::move(keys)), clock_s_(std::move(clock_s)) {
  assert(!keys_.empty() && "load the file with load_replay_file and check its error first");
}

Quat ReplaySource::orientation() const {
  if (keys_.empty()) return Quat::identity();
  const double now_s = clock_s_();
  // The first key later than now; the one before it is the last at or before now.
  const auto later = std::upper_bound(keys_.begin(), keys_.end(), now_s,
                                      [](double t, const ReplayKey& k) { return t < k.time_s; });
  return later == keys_.begin() ? keys_.front().orientation : std::prev(later)->orientation;
}

}  // namespace tiltaim
