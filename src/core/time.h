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
  // Fixed steps run so far (the physics' states: step n is the state after the n-th).
  std::int64_t fixed_step_count = 0;
  // How far this frame's time has gone past the last fixed step, in steps (0 to below 1): what
  // is drawn lies that far from the last step's state towards the next (drawn between the last
  // two states, core/physics/step_blend.h). Stays while the time scale is 0.
  float fixed_fraction = 0.0f;
};

}  // namespace tiltaim
