// The phone's pointer smoothing on a synthetic hand: the real aim component, in a runtime at the
// phone's frame rate, reads a replayed orientation and its sent fraction (MediumMouseCoordinate)
// is compared with the hand's noise-free aim.
//
// The hand: held still for 2 s with tremor, then sweeps of 40 degrees to the right and back at
// 30, 90 and 180 degrees per second, each followed by 0.5 s still; the tremor goes on throughout.
// Tremor: Gaussian noise on yaw and pitch, low-passed at 15 Hz (first order, sampled at 1 kHz)
// and scaled to 0.05 degrees RMS per axis, the same seeded sequence for every filter.
// Screen: 1920x1080 set as 16:9 with the default size, so 84.4 x 47.5 degrees, 22.7 px per degree.
//
// Figures, per phone frame rate and filter:
//   still jitter   RMS distance, pixels, of the sent position from the noise-free aim over the
//                  last 1.5 s of the still part;
//   sweep lag      the delay, ms, that best fits the sent x to the noise-free aim (least squares
//                  over each sweep and 0.1 s after it; a cross-correlation peak);
//   motion-to-send a motion waits for the next frame's orientation read (half a frame on average),
//                  then the frame's own work (measured: median wall time of one frame of this
//                  runtime), then the smoothing lag at 90 degrees per second.
// Options: --min-cutoff HZ and --beta B set the One Euro settings (default: the preference
// defaults); --fps N runs one rate only.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/head_tracking.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/prefs/memory_preferences.h"
#include "platform/sensors/pointing_rotation.h"

namespace tiltaim {
namespace {

constexpr double kTremorRms_deg = 0.05;
constexpr double kTremorCutoff_hz = 15.0;
constexpr double kStill_s = 2.0;
constexpr double kSweep_deg = 40.0;
constexpr double kHold_s = 0.5;
constexpr double kSpeeds_deg_s[] = {30.0, 90.0, 180.0};
constexpr float kScreenW_px = 1920.0f;
constexpr float kScreenH_px = 1080.0f;

// Tremor on both axes, degrees, as a function of time: a seeded 1 kHz sequence.
class Tremor {
 public:
  explicit Tremor(double duration_s) {
    std::mt19937 random(20120505);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double dt = 1.0 / kRate_hz;
    const double a = 1.0 - std::exp(-2.0 * M_PI * kTremorCutoff_hz * dt);
    double yaw = 0, pitch = 0, sum = 0;
    const size_t n = static_cast<size_t>(duration_s * kRate_hz) + 2;
    for (size_t i = 0; i < n; ++i) {
      yaw += a * (noise(random) - yaw);
      pitch += a * (noise(random) - pitch);
      yaw_.push_back(yaw);
      pitch_.push_back(pitch);
      sum += yaw * yaw + pitch * pitch;
    }
    const double scale = kTremorRms_deg / std::sqrt(sum / (2.0 * static_cast<double>(n)));
    for (size_t i = 0; i < n; ++i) {
      yaw_[i] *= scale;
      pitch_[i] *= scale;
    }
  }
  double yaw_deg(double t_s) const { return yaw_[index(t_s)]; }
  double pitch_deg(double t_s) const { return pitch_[index(t_s)]; }

 private:
  static constexpr double kRate_hz = 1000.0;
  size_t index(double t_s) const {
    return std::min(yaw_.size() - 1, static_cast<size_t>(std::max(0.0, t_s) * kRate_hz));
  }
  std::vector<double> yaw_, pitch_;
};

// The hand's noise-free yaw, degrees, and where each sweep lies in time.
struct Sweep {
  double start_s, end_s, speed_deg_s;
};

class Hand {
 public:
  Hand() {
    double t = kStill_s;
    for (double v : kSpeeds_deg_s) {
      for (int direction : {1, -1}) {
        const double d = kSweep_deg / v;
        sweeps_.push_back({t, t + d, direction * v});
        t += d + kHold_s;
      }
    }
    duration_s_ = t;
  }
  double yaw_deg(double t_s) const {
    double yaw = 0.0;
    for (const Sweep& s : sweeps_) {
      const double clamped = std::clamp(t_s, s.start_s, s.end_s);
      yaw += (clamped - s.start_s) * s.speed_deg_s;
    }
    return yaw;
  }
  const std::vector<Sweep>& sweeps() const { return sweeps_; }
  double duration_s() const { return duration_s_; }

 private:
  std::vector<Sweep> sweeps_;
  double duration_s_ = 0.0;
};

class ReplayedHand final : public HeadTracking {
 public:
  ReplayedHand(const Hand& hand, const Tremor& tremor) : hand_(hand), tremor_(tremor) {}
  void at(double t_s) {
    rotation_ = pointing_rotation(static_cast<float>(hand_.yaw_deg(t_s) + tremor_.yaw_deg(t_s)),
                                  static_cast<float>(tremor_.pitch_deg(t_s)), 0.0f);
  }
  std::vector<std::string> supported_devices() const override { return {"None", "hand"}; }
  bool load_device(std::string_view) override { return true; }
  std::string loaded_device() const override { return "hand"; }
  void set_stereo_display(StereoDisplay) override {}
  StereoDisplay stereo_display() const override { return StereoDisplay::Off; }
  Quat centre_eye_rotation() const override { return rotation_; }
  void poll() override {}

 private:
  const Hand& hand_;
  const Tremor& tremor_;
  Quat rotation_ = Quat::identity();
};

struct Sample {
  double t_s;
  Vec2 sent;
};

struct Figures {
  double jitter_px = 0;
  double lag_ms[std::size(kSpeeds_deg_s)] = {};
  double frame_work_us = 0;
};

struct Setup {
  PointerSmoothing smoothing;
  float min_cutoff_hz;
  float beta;
};

Figures run(int fps, const Setup& setup, const Hand& hand, const Tremor& tremor) {
  MemoryPreferences prefs;
  prefs.set_float("ScreenRatioX", 16.0f);
  prefs.set_float("ScreenRatioY", 9.0f);
  prefs.set_int("Smoothing", static_cast<int>(setup.smoothing));
  prefs.set_float("SmoothingMinCutoff", setup.min_cutoff_hz);
  prefs.set_float("SmoothingBeta", setup.beta);
  ReplayedHand tracking(hand, tremor);
  Platform services;
  services.prefs = &prefs;
  services.head_tracking = &tracking;
  ScopedPlatform scoped(services);
  Runtime runtime;
  runtime.create_object("GyroToMouse").add_component<GyroToMouseConvertor>();
  // Calibrated on the still hand's noise-free aim.
  tracking.at(-1.0);
  tracking.at(0.0);
  GyroToMouseConvertor::state().ScreenCenter =
      GyroToMouseConvertor::RemoveRoll(pointing_rotation(0.0f, 0.0f, 0.0f));

  const Vec2 w_deg = GyroToMouseConvertor::ScreenSizeInDegree();
  const double frame_s = 1.0 / fps;
  std::vector<Sample> samples;
  std::vector<double> work_us;
  for (long k = 0;; ++k) {
    const double t = k * frame_s;
    if (t > hand.duration_s()) break;
    tracking.at(t);
    const auto before = std::chrono::steady_clock::now();
    runtime.step(static_cast<float>(frame_s));
    work_us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before)
            .count());
    samples.push_back({t, GyroToMouseConvertor::state().MediumMouseCoordinate});
  }
  const auto aim_x = [&](double t_s) { return 0.5 + hand.yaw_deg(t_s) / w_deg.x; };

  Figures f;
  double sum = 0;
  int n = 0;
  for (const Sample& s : samples) {
    if (s.t_s < kStill_s - 1.5 || s.t_s >= kStill_s) continue;
    const double dx = (s.sent.x - aim_x(s.t_s)) * kScreenW_px;
    const double dy = (s.sent.y - 0.5) * kScreenH_px;
    sum += dx * dx + dy * dy;
    ++n;
  }
  f.jitter_px = std::sqrt(sum / std::max(1, n));

  for (size_t v = 0; v < std::size(kSpeeds_deg_s); ++v) {
    double best_error = INFINITY, best_lag_ms = 0;
    for (double lag_ms = 0.0; lag_ms <= 150.0; lag_ms += 0.1) {
      double error = 0;
      for (const Sweep& sweep : hand.sweeps()) {
        if (std::fabs(sweep.speed_deg_s) != kSpeeds_deg_s[v]) continue;
        for (const Sample& s : samples) {
          if (s.t_s < sweep.start_s || s.t_s > sweep.end_s + 0.1) continue;
          const double e = s.sent.x - aim_x(s.t_s - lag_ms / 1000.0);
          error += e * e;
        }
      }
      if (error < best_error) {
        best_error = error;
        best_lag_ms = lag_ms;
      }
    }
    f.lag_ms[v] = best_lag_ms;
  }
  std::nth_element(work_us.begin(), work_us.begin() + work_us.size() / 2, work_us.end());
  f.frame_work_us = work_us[work_us.size() / 2];
  return f;
}

}  // namespace
}  // namespace tiltaim

int main(int argc, char** argv) {
  using namespace tiltaim;
  float min_cutoff = GyroToMouseConvertor::kDefaultSmoothingMinCutoff_hz;
  float beta = GyroToMouseConvertor::kDefaultSmoothingBeta;
  std::vector<int> rates = {30, 60, 120};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--min-cutoff")) min_cutoff = std::strtof(argv[i + 1], nullptr);
    if (!std::strcmp(argv[i], "--beta")) beta = std::strtof(argv[i + 1], nullptr);
    if (!std::strcmp(argv[i], "--fps")) rates = {std::atoi(argv[i + 1])};
  }
  if (rates.front() <= 0) {
    std::fprintf(stderr, "FAIL bench_smoothing: --fps takes a positive frame rate\n");
    return 2;
  }
  const Hand hand;
  const Tremor tremor(hand.duration_s() + 1.0);
  std::printf("Pointer smoothing on a replayed hand (tremor %.2f deg RMS, 1920x1080 px at 16:9)\n",
              kTremorRms_deg);
  std::printf("One Euro: min cutoff %.2f Hz, beta %.1f Hz per screen/s, speed cutoff %.1f Hz\n\n",
              min_cutoff, beta, GyroToMouseConvertor::kSmoothingSpeedCutoff_hz);
  std::printf("%4s  %-15s  %9s  %8s  %8s  %8s  %6s  %14s\n", "fps", "smoothing", "jitter px",
              "lag 30", "lag 90", "lag 180", "frame", "motion-to-send");
  std::printf("%4s  %-15s  %9s  %8s  %8s  %8s  %6s  %14s\n", "", "", "(RMS)", "ms", "ms", "ms",
              "us", "ms (at 90/s)");
  for (int fps : rates) {
    Figures mean_figures{};
    for (const Setup& setup : {Setup{PointerSmoothing::FiveFrameMean, min_cutoff, beta},
                               Setup{PointerSmoothing::OneEuro, min_cutoff, beta}}) {
      const Figures f = run(fps, setup, hand, tremor);
      const bool euro = setup.smoothing == PointerSmoothing::OneEuro;
      if (!euro) mean_figures = f;
      const double to_send_ms = 500.0 / fps + f.frame_work_us / 1000.0 + f.lag_ms[1];
      std::printf("%4d  %-15s  %9.2f  %8.1f  %8.1f  %8.1f  %6.1f  %14.1f", fps,
                  euro ? "One Euro" : "five-frame mean", f.jitter_px, f.lag_ms[0], f.lag_ms[1],
                  f.lag_ms[2], f.frame_work_us, to_send_ms);
      if (euro) {
        double worst = 0;
        for (size_t v = 0; v < std::size(kSpeeds_deg_s); ++v)
          worst = std::max(worst, f.lag_ms[v] / mean_figures.lag_ms[v]);
        std::printf("   lag <= %.0f%% of the mean's, jitter %s", 100.0 * worst,
                    f.jitter_px <= mean_figures.jitter_px ? "no higher" : "HIGHER");
      }
      std::printf("\n");
    }
  }
  return 0;
}
