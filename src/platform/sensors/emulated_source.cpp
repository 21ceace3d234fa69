#include "platform/sensors/emulated_source.h"

#include <algorithm>
#include <cmath>

#include "core/input.h"
#include "core/platform.h"
#include "platform/sensors/pointing_rotation.h"

namespace tiltaim {
namespace {
constexpr float kRadPerDeg = 0.017453292f;
constexpr float kDegPerRad = 57.29578f;
}  // namespace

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
  if (input->key_down(Key::Home)) yaw_deg_ = pitch_deg_ = 0.0f;
  const auto axis = [&](Key minus, Key plus) {
    return (input->key_held(plus) ? 1.0f : 0.0f) - (input->key_held(minus) ? 1.0f : 0.0f);
  };
  const float rate_deg_s =
      input->key_held(Key::Shift) ? config_.fine_rate_deg_s : config_.key_rate_deg_s;
  yaw_deg_ += axis(Key::Left, Key::Right) * rate_deg_s * dt_s;
  pitch_deg_ += axis(Key::Down, Key::Up) * rate_deg_s * dt_s;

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

  yaw_deg_ = std::clamp(yaw_deg_, -config_.max_yaw_deg, config_.max_yaw_deg);
  pitch_deg_ = std::clamp(pitch_deg_, -config_.max_pitch_deg, config_.max_pitch_deg);
}

Quat EmulatedSource::pose(float yaw_deg, float pitch_deg) {
  // The aim reads a roll-free pose, relative to its centre, as the elevation and the azimuth of
  // the unit vector (cos p sin y, cos p cos y, sin p) in its own axes; the pose whose pointing
  // direction has those components is the plain turn by yaw' = asin(cos p sin y), then the
  // tilt by pitch' = atan2(sin p, cos p cos y), which stays within ±90 degrees for |y| < 90.
  const float y = yaw_deg * kRadPerDeg;
  const float p = pitch_deg * kRadPerDeg;
  const float turn_deg = std::asin(std::clamp(std::cos(p) * std::sin(y), -1.0f, 1.0f)) * kDegPerRad;
  const float tilt_deg = std::atan2(std::sin(p), std::cos(p) * std::cos(y)) * kDegPerRad;
  return pointing_rotation(turn_deg, tilt_deg, 0.0f);
}

Quat EmulatedSource::orientation() const {
  return pose(yaw_deg_, pitch_deg_);
}

}  // namespace tiltaim
