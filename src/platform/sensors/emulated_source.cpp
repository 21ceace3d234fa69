#include "platform/sensors/emulated_source.h"

#include <algorithm>
#include <cmath>

#include "core/input.h"
#include "core/platform.h"
#include "platform/sensors/pointing_rotation.h"

namespace tiltaim {

EmulatedSource::EmulatedSource(ClockFn clock_s, EmulatedSourceConfig config)
    : clock_s_(std::move(clock_s)), config_(config) {}

void EmulatedSource::poll() {
  const double now_s = clock_s_();
  const float dt_s =
      polled_ ? std::clamp(static_cast<float>(now_s - last_time_s_), 0.0f, config_.max_step_s)
              : 0.0f;
  last_time_s_ = now_s;
  polled_ = true;

  const Input* input = platform().input;
  if (!input) return;
  const auto axis = [&](Key minus, Key plus) {
    return (input->key_held(plus) ? 1.0f : 0.0f) - (input->key_held(minus) ? 1.0f : 0.0f);
  };
  yaw_deg_ += axis(Key::Left, Key::Right) * config_.key_rate_deg_s * dt_s;
  pitch_deg_ += axis(Key::Down, Key::Up) * config_.key_rate_deg_s * dt_s;

  const Vec2 mouse_px = input->mouse_position_px();
  // The left button is the phone window's finger (presses, drags of a slider, a precise drag);
  // steering with it too would move the aim whenever a control is used.
  const bool held = input->mouse_button_held(MouseButton::Right);
  if (held && dragging_) {
    // Window pixels grow downwards: dragging up raises the pointer.
    const Vec2 drag_px = mouse_px - last_mouse_px_;
    yaw_deg_ += drag_px.x * config_.drag_deg_per_px;
    pitch_deg_ -= drag_px.y * config_.drag_deg_per_px;
  }
  dragging_ = held;
  last_mouse_px_ = mouse_px;

  // Keep the heading within ±180 degrees so long sessions do not lose float precision.
  yaw_deg_ = std::remainder(yaw_deg_, 360.0f);
  pitch_deg_ = std::clamp(pitch_deg_, -config_.max_pitch_deg, config_.max_pitch_deg);
}

Quat EmulatedSource::orientation() const {
  return pointing_rotation(yaw_deg_, pitch_deg_, 0.0f);
}

}  // namespace tiltaim
