// The real-time driver on a fake clock: the frame grid, quitting, the rate under message streams
// of every rate, and no catching up after a stall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/frame_loop.h"

namespace tiltaim {
namespace {

// A fake clock and the network wait: waiting advances the clock to the deadline (plus a wake-up
// latency) or to the next arrival of a stream message, which is handled there and then.
struct FakeWorld {
  double clock_s = 100.0;
  double wake_latency_s = 0.0002;
  std::vector<double> arrivals_s;
  size_t next = 0;
  std::vector<double> frame_starts_s;

  void wait(double timeout_s) {
    const double until = clock_s + timeout_s;
    if (next < arrivals_s.size() && arrivals_s[next] <= until) {
      clock_s = std::max(clock_s, arrivals_s[next]);
      ++next;
    } else {
      clock_s = until + wake_latency_s;
    }
  }
  void on_frame() { frame_starts_s.push_back(clock_s); }
  int frames_between(double from_s, double to_s) const {
    int n = 0;
    for (double t : frame_starts_s) n += (t >= from_s && t < to_s) ? 1 : 0;
    return n;
  }
};

FrameLoopConfig config_for(FakeWorld& world, double run_for_s) {
  FrameLoopConfig c;
  c.fps = 60;
  c.run_for_s = run_for_s;
  c.clock_s = [&world] { return world.clock_s; };
  return c;
}

int run(FakeWorld& world, double run_for_s) {
  Runtime rt;
  rt.add_pre_frame_hook([&] { world.on_frame(); });
  FrameLoop loop(rt, config_for(world, run_for_s), [&](double t) { world.wait(t); });
  return loop.run();
}

TEST(FrameLoop, IdleFramesKeepTheirGridDespiteWakeUpLatency) {
  FakeWorld world;
  run(world, 2.0);
  EXPECT_NEAR(static_cast<double>(world.frame_starts_s.size()), 121.0, 1.0);
}

TEST(FrameLoop, QuitsWhenTheRuntimeAsks) {
  FakeWorld world;
  Runtime rt;
  int frames = 0;
  rt.add_pre_frame_hook([&] {
    if (++frames == 5) rt.request_quit(3);
  });
  FrameLoop loop(rt, config_for(world, 0.0), [&](double t) { world.wait(t); });
  EXPECT_EQ(loop.run(), 3);
  EXPECT_EQ(frames, 5);
}

// Streams of every rate around the desktop's: the frames keep the target rate (60 per second,
// within 5 %), as frame-counted behaviour needs.
class StreamRate : public ::testing::TestWithParam<int> {};

TEST_P(StreamRate, TheFrameRateStaysTheTarget) {
  FakeWorld world;
  const double interval = 1.0 / GetParam();
  for (int k = 0; k < 4 * GetParam(); ++k) {
    // Jitter of up to a tenth of an interval either way, as a network adds.
    const double jitter = 0.1 * interval * std::sin(k * 1.7);
    world.arrivals_s.push_back(100.0 + (0.37 + k) * interval + jitter);
  }
  run(world, 4.0);
  EXPECT_NEAR(world.frames_between(101.0, 103.0), 120, 6);
}

INSTANTIATE_TEST_SUITE_P(PhoneRates, StreamRate, ::testing::Values(30, 50, 60, 90, 120, 144, 250));

TEST(FrameLoop, AStallIsNotCaughtUp) {
  FakeWorld world;
  Runtime rt;
  int frames = 0;
  double stall_end_s = 0.0;
  rt.add_pre_frame_hook([&] {
    world.on_frame();
    if (++frames != 10) return;
    world.clock_s += 0.5;  // this frame takes half a second
    stall_end_s = world.clock_s;
  });
  FrameLoop loop(rt, config_for(world, 3.0), [&](double t) { world.wait(t); });
  loop.run();
  EXPECT_NEAR(world.frames_between(stall_end_s, stall_end_s + 1.0), 60, 1)
      << "60 fps again right after, not a burst";
}

}  // namespace
}  // namespace tiltaim
