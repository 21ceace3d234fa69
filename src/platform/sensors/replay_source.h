#pragma once
// The `replay:FILE` orientation source: the orientation at time t is that of the last line at or
// before t, before the first line that of the first line (replay_file.h for the format).
// Supports: stepwise playback on any clock. Does not: interpolate, loop, or reread the file.

#include <vector>

#include "platform/sensors/orientation_source.h"
#include "platform/sensors/replay_file.h"

namespace tiltaim {

class ReplaySource final : public OrientationSource {
 public:
  // `keys` is not empty and in time order (as parse_replay gives them).
  ReplaySource(std::vector<ReplayKey> keys, ClockFn clock_s);

  std::string device_name() const override { return "replay"; }
  // Nothing to read: the orientation follows the clock at every query.
  void poll() override {}
  Quat orientation() const override;

 private:
  std::vector<ReplayKey> keys_;
  ClockFn clock_s_;
};

}  // namespace tiltaim
