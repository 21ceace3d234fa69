#include "aim/one_euro_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tiltaim {
namespace {

// The weight of the new sample in an exponential low-pass of `cutoff_hz` sampled every dt_s.
float smoothing_factor(float cutoff_hz, float dt_s) {
  const float r = 2.0f * std::numbers::pi_v<float> * std::max(cutoff_hz, 0.0f) * dt_s;
  return r / (r + 1.0f);
}

}  // namespace

float OneEuroFilter::filter(float value, float dt_s, const OneEuroConfig& config) {
  if (!started_ || !(dt_s > 0.0f) || !std::isfinite(value_)) {
    started_ = true;
    value_ = value;
    speed_ = 0.0f;
    return value;
  }
  const float raw_speed = (value - value_) / dt_s;
  speed_ += smoothing_factor(config.derivative_cutoff_hz, dt_s) * (raw_speed - speed_);
  const float cutoff_hz = config.min_cutoff_hz + config.beta * std::fabs(speed_);
  value_ += smoothing_factor(cutoff_hz, dt_s) * (value - value_);
  return value_;
}

}  // namespace tiltaim
