#pragma once
// Frame time of the runtime. Scaled values follow the global time scale (0 stops them); unscaled
// values follow the monotonic clock (or the stepping driver in tests).

#include <cstdint>

namespace tiltaim {

struct FrameTime {
  float time_s = 0.0f;            // scaled seconds since the runtime started
  float delta_s = 0.0f;           // scaled duration of this frame
  float unscaled_delta_s = 0.0f;  // real duration of this frame
  double unscaled_time_s = 0.0;   // real seconds since the runtime started
  float time_scale = 1.0f;        // 0 stops scaled time, fixed steps and scaled waits
  float fixed_delta_s = 0.02f;    // length of one fixed-rate step, scaled seconds
  std::int64_t frame_count = 0;   // frames begun so far; the first frame is 1
};

}  // namespace tiltaim
