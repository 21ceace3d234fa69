#pragma once
// The `emulated` orientation source, for trying the phone role on a desktop: the arrow keys turn
// the pointing direction left and right (yaw) and up and down (pitch) at a steady rate, with
// Shift held at a fine rate; Home recentres (yaw and pitch 0, pointing forward); dragging the
// mouse with the right button held turns it by the drag. Reads platform().input at every poll.
//
// Yaw and pitch are the two angles the aim pointer measures from a centre calibrated at the
// start pose (yaw about the vertical, pitch about the turned horizontal axis, the pointer's x and
// y; aim/gyro_to_mouse_convertor.h), and the pose is the one that reads as exactly those angles.
// So each key moves the pointer along one screen axis only, by the same number of pixels per
// second anywhere, however far past an edge it has gone: turning the plain angles of a real
// phone instead, a far turn mixes the axes (90 degrees to the side, pitch only rolls the phone)
// and a tilt near the vertical leaves yaw almost no effect.
// Both angles stop at their limits, within which the pose exists and stays away from the
// vertical; calibrating at a limit still leaves every key live.
// Supports: yaw and pitch, recentring. Does not: roll (the aim ignores it anyway), touch drags.

#include "platform/sensors/orientation_source.h"

namespace tiltaim {

struct EmulatedSourceConfig {
  // Turn while an arrow key is held, degrees per second of unscaled time (default 15: a 0.1 s
  // tap moves the pointer 1.5 degrees, 61 px of a 1920 px monitor on the default 47.5-degree
  // screen).
  float key_rate_deg_s = 15.0f;
  // The same with Shift held (default 3).
  float fine_rate_deg_s = 3.0f;
  // Turn per pixel of drag with the right mouse button held, degrees (default 0.2).
  float drag_deg_per_px = 0.2f;
  // The turn stops this far either side of the centre, degrees (default 80: past the left and
  // right edges of every screen size up to the largest 1:1 one).
  float max_yaw_deg = 80.0f;
  // The tilt stops this far above and below, degrees (default 45: past the top and bottom edges
  // of all but the largest screen size, and far enough from the vertical that a calibration
  // there still turns left and right at about half the rate).
  float max_pitch_deg = 45.0f;
  // A longer gap between two polls turns only this long, seconds (default 0.1).
  float max_step_s = 0.1f;
};

class EmulatedSource final : public OrientationSource {
 public:
  explicit EmulatedSource(ClockFn clock_s, EmulatedSourceConfig config = {});

  std::string device_name() const override { return "emulated"; }
  void poll() override;
  Quat orientation() const override;

  // Degrees: to the right, upwards.
  float yaw_deg() const { return yaw_deg_; }
  float pitch_deg() const { return pitch_deg_; }
  const EmulatedSourceConfig& config() const { return config_; }

  // The pose that the aim pointer, calibrated at yaw and pitch 0, reads as `yaw_deg` to the
  // right and `pitch_deg` up (both within ±90).
  static Quat pose(float yaw_deg, float pitch_deg);

 private:
  ClockFn clock_s_;
  EmulatedSourceConfig config_;
  float yaw_deg_ = 0.0f;
  float pitch_deg_ = 0.0f;
  double last_time_s_ = 0.0;
  bool polled_ = false;
  bool dragging_ = false;
  Vec2 last_mouse_px_;
};

}  // namespace tiltaim
