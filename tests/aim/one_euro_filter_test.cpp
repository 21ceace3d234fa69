// The One Euro filter: a first sample passes, a still value stays, the lag on a steady ramp is
// the low-pass's time constant at its cutoff, the speed shortens it, and a faster move lags less.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "aim/one_euro_filter.h"

namespace tiltaim {
namespace {

constexpr float kDt_s = 1.0f / 60;

// Seconds the filter trails a ramp of `speed` units/s once it has settled.
float ramp_lag_s(float speed, const OneEuroConfig& config) {
  OneEuroFilter filter;
  float out = 0, in = 0;
  for (int i = 0; i < 600; ++i) {
    in = speed * kDt_s * static_cast<float>(i);
    out = filter.filter(in, kDt_s, config);
  }
  return (in - out) / speed;
}

TEST(OneEuroFilter, PassesTheFirstSampleAndKeepsAStillValue) {
  OneEuroFilter filter;
  const OneEuroConfig config{1.0f, 10.0f, 1.0f};
  EXPECT_EQ(filter.filter(0.7f, kDt_s, config), 0.7f);
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(filter.filter(0.7f, kDt_s, config), 0.7f);
  EXPECT_EQ(filter.filter(0.2f, 0.0f, config), 0.2f) << "no time passed: restart from it";
  filter.reset();
  EXPECT_EQ(filter.filter(-3.0f, kDt_s, config), -3.0f);
}

TEST(OneEuroFilter, RampLagIsTheTimeConstantOfTheSpeedsCutoff) {
  const auto tau_s = [](float cutoff_hz) {
    return 1.0f / (2.0f * std::numbers::pi_v<float> * cutoff_hz);
  };
  // Without a speed coefficient it is a plain low-pass at the minimum cutoff.
  EXPECT_NEAR(ramp_lag_s(0.5f, {10.0f, 0.0f, 1.0f}), tau_s(10.0f), 1e-4f);
  // With one, the speed raises the cutoff above 2 Hz + 20 * 0.5: the speed is measured from the
  // last filtered value, which trails the ramp, so it reads at least the ramp's own speed.
  const float lag_s = ramp_lag_s(0.5f, {2.0f, 20.0f, 1.0f});
  EXPECT_GT(lag_s, 0.0f);
  EXPECT_LT(lag_s, tau_s(12.0f));
  EXPECT_LT(ramp_lag_s(2.0f, {2.0f, 20.0f, 1.0f}), ramp_lag_s(0.5f, {2.0f, 20.0f, 1.0f}));
}

}  // namespace
}  // namespace tiltaim
