#pragma once
// The text format of `--orientation replay:FILE`: one orientation per line,
//   SECONDS yaw pitch roll      angles in degrees (see pointing_rotation.h)
//   SECONDS q x y z w           a quaternion in the tracking frame (normalised on reading)
// SECONDS is unscaled time since the process started; times never decrease from line to line.
// Blank lines are skipped and `#` starts a comment that runs to the end of the line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/quaternion.h"
#include "core/result.h"

namespace tiltaim {

struct ReplayKey {
  double time_s = 0.0;
  Quat orientation;
};

// At least one key; the error reads "FILE:LINE: what is wrong" (or "FILE: ..." for the whole
// file). `name` is used in messages only.
Result<std::vector<ReplayKey>> parse_replay(std::string_view text, std::string_view name);
Result<std::vector<ReplayKey>> load_replay_file(const std::string& path);

}  // namespace tiltaim
