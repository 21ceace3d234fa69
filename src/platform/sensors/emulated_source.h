#pragma once
// The `emulated` orientation source, for trying the phone role on a desktop: the arrow keys turn
// (left, right) and tilt (up, down) the pointing direction, and dragging the mouse with the right
// button held turns it by the drag. Reads platform().input at every poll.
// Supports: yaw and pitch. Does not: roll (the aim ignores it anyway), touch drags.

#include "platform/sensors/orientation_source.h"

namespace tiltaim {

struct EmulatedSourceConfig {
  // Turn while an arrow key is held, degrees per second of unscaled time (default 90).
  float key_rate_deg_s = 90.0f;
  // Turn per pixel of drag with the right mouse button held, degrees (default 0.2).
  float drag_deg_per_px = 0.2f;
  // The tilt stops short of straight up and down, where the aim is degenerate, degrees
  // (default 85).
  float max_pitch_deg = 85.0f;
  // A longer gap between two polls turns only this long, seconds (default 0.1).
  float max_step_s = 0.1f;
};

class EmulatedSource final : public OrientationSource {
 public:
  explicit EmulatedSource(ClockFn clock_s, EmulatedSourceConfig config = {});

  std::string device_name() const override { return "emulated"; }
  void poll() override;
  Quat orientation() const override;

  float yaw_deg() const { return yaw_deg_; }
  float pitch_deg() const { return pitch_deg_; }

 private:
  ClockFn clock_s_;
  EmulatedSourceConfig config_;
  float yaw_deg_ = 0.0f;    // to the right
  float pitch_deg_ = 0.0f;  // upwards
  double last_time_s_ = 0.0;
  bool polled_ = false;
  bool dragging_ = false;
  Vec2 last_mouse_px_;
};

}  // namespace tiltaim
