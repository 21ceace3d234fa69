// The phone's per-frame cost of turning the orientation into the smoothed pointer position: the
// head-tracking poll (a replay lookup, or the motion fusion of one gyro and accelerometer
// reading) followed by the aim conversion with its three preference reads and the five-frame
// mean.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/prefs/memory_preferences.h"
#include "platform/sensors/motion_source.h"
#include "platform/sensors/pointing_rotation.h"
#include "platform/sensors/replay_source.h"
#include "platform/sensors/source_head_tracking.h"

namespace tiltaim {
namespace {

constexpr double kFrame_s = 1.0 / 60;

// A phone waved gently, at rest on average.
class WavingReader final : public MotionReader {
 public:
  explicit WavingReader(const double& now_s) : now_s_(now_s) {}
  std::string description() const override { return "waving phone"; }
  Result<MotionSample> read() override {
    const float t = static_cast<float>(now_s_);
    return MotionSample{{0.1f * std::sin(t), 0.02f, 0.3f * std::cos(2 * t)},
                        {0.3f * std::sin(t), 0.1f, 9.8f}};
  }

 private:
  const double& now_s_;
};

void run_aim_frames(benchmark::State& state, std::unique_ptr<OrientationSource> source,
                    double& now_s) {
  MemoryPreferences prefs;
  prefs.set_float("ScreenRatioX", 16);
  prefs.set_float("ScreenRatioY", 9);
  SourceHeadTracking tracking(std::move(source));
  Platform services;
  services.prefs = &prefs;
  services.head_tracking = &tracking;
  ScopedPlatform scoped(services);
  Runtime runtime;
  auto& convertor = runtime.create_object("Aim").add_component<GyroToMouseConvertor>();
  tracking.load_device(tracking.supported_devices().at(1));
  GyroToMouseConvertor::DoCalibrate();
  for (auto _ : state) {
    now_s += kFrame_s;
    tracking.poll();
    GyroToMouseConvertor::state().MediumMouseCoordinate = convertor.DoMediumMouse();
    benchmark::DoNotOptimize(GyroToMouseConvertor::state().MediumMouseCoordinate);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AimFrameReplay(benchmark::State& state) {
  double now_s = 0;
  std::vector<ReplayKey> keys;
  for (int i = 0; i < 10'000; ++i)
    keys.push_back({i * kFrame_s, pointing_rotation(0.01f * i, 0.005f * i, 0.0f)});
  run_aim_frames(state, std::make_unique<ReplaySource>(std::move(keys), [&] { return now_s; }),
                 now_s);
}
BENCHMARK(BM_AimFrameReplay);

void BM_AimFrameMotion(benchmark::State& state) {
  double now_s = 0;
  run_aim_frames(
      state,
      std::make_unique<MotionSource>(std::make_unique<WavingReader>(now_s), [&] { return now_s; }),
      now_s);
}
BENCHMARK(BM_AimFrameMotion);

}  // namespace
}  // namespace tiltaim
