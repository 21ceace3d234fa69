// Per-frame cost of the runtime: 10,000 objects with one updating component each, and 1,000
// routines waiting on frames and on scaled time.
#include <benchmark/benchmark.h>

#include "core/runtime.h"

namespace tiltaim {
namespace {

class Spinner : public Component {
  TILTAIM_COMPONENT(Spinner)
 public:
  float angle_deg = 0.0f;

  // Never returns, so the routine is still waiting when the timed loop runs and gives each frame a
  // wake-up to handle.
  Routine tick() {
    while (true) {
      co_await next_frame();
      angle_deg += 1.0f;
    }
  }
  Routine blink() {
    while (true) co_await wait_seconds(0.05f);
  }

 protected:
  // Scaled by the frame's length, so the speed is 90 degrees per second at whatever step the
  // caller passes.
  void on_update() override { angle_deg += 90.0f * game_object().runtime().time().delta_s; }
};

void BM_RuntimeFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  Runtime rt;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < objects; ++i) {
    GameObject& parent = rt.create_object("object " + std::to_string(i));
    spinners.push_back(&parent.add_component<Spinner>());
  }
  for (int i = 0; i < routines; ++i) {
    // The modulo deals routines out round-robin, so there must be at least one object. With 10,000
    // objects and 1,000 routines, the first 1,000 spinners get one each: odd indices wait on
    // frames, even ones on time.
    Spinner& s = *spinners[static_cast<size_t>(i) % spinners.size()];
    s.start_routine(i % 2 ? s.tick() : s.blink());
  }
  // One untimed step first, which keeps first-frame work out of the measurement.
  rt.step(1.0f / 60.0f);
  for (auto _ : state) rt.step(1.0f / 60.0f);
  state.counters["objects"] = objects;
  state.counters["routines"] = static_cast<double>(rt.running_routine_count());
}
BENCHMARK(BM_RuntimeFrame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tiltaim
