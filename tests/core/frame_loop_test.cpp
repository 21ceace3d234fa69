// The real-time driver on a fake clock: the frame grid, quitting, and the frame-phase lock to a
// stream of time-critical messages.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/frame_loop.h"

namespace tiltaim {
namespace {

// A fake clock and the network wait: waiting advances the clock to the deadline (plus a wake-up
// latency) or to the next arrival of a stream message, which asks for an early frame.
struct FakeWorld {
  double clock_s = 100.0;
  double wake_latency_s = 0.0002;
  std::vector<double> arrivals_s;
  size_t next = 0;
  std::vector<double> frame_starts_s;
  std::vector<double> latencies_s;  // arrival to the start of the frame that handles it
  double pending_arrival_s = -1.0;

  void wait(double timeout_s) {
    const double until = clock_s + timeout_s;
    if (next < arrivals_s.size() && arrivals_s[next] <= until) {
      clock_s = std::max(clock_s, arrivals_s[next]);
      if (pending_arrival_s < 0.0) pending_arrival_s = arrivals_s[next];
      ++next;
      request_early_frame();
    } else {
      clock_s = until + wake_latency_s;
    }
  }
  void on_frame() {
    frame_starts_s.push_back(clock_s);
    if (pending_arrival_s >= 0.0) {
      latencies_s.push_back(clock_s - pending_arrival_s);
      pending_arrival_s = -1.0;
    }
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

// A 60 Hz stream at every phase against the frame grid: after a short settling the frame that
// handles a message starts right at its arrival, and the rate stays the stream's rate.
class PhaseLock : public ::testing::TestWithParam<double> {};

TEST_P(PhaseLock, LocksToAStreamWhateverItsPhase) {
  FakeWorld world;
  const double interval = 1.0 / 60.0;
  for (int k = 0; k < 240; ++k) {
    // Jitter of up to a tenth of an interval either way, as a network adds.
    const double jitter = 0.1 * interval * std::sin(k * 1.7);
    world.arrivals_s.push_back(100.0 + (GetParam() + k) * interval + jitter);
  }
  run(world, 4.0);
  ASSERT_GT(world.latencies_s.size(), 200u);
  for (size_t i = 10; i < world.latencies_s.size(); ++i)
    EXPECT_LT(world.latencies_s[i], 0.001) << "message " << i;
  // Frames in the locked second 2..3 s.
  int frames = 0;
  for (double t : world.frame_starts_s) frames += (t >= 102.0 && t < 103.0) ? 1 : 0;
  EXPECT_NEAR(frames, 60, 3);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseLock, ::testing::Values(0.05, 0.3, 0.5, 0.8, 0.97));

TEST(FrameLoop, WhenTheStreamStopsTheRateReturnsToItsTargetAtOnce) {
  FakeWorld world;
  for (int k = 0; k < 120; ++k) world.arrivals_s.push_back(100.0 + (0.6 + k) / 60.0);
  run(world, 4.0);
  int frames = 0;
  for (double t : world.frame_starts_s) frames += (t >= 102.05 && t < 103.05) ? 1 : 0;
  EXPECT_NEAR(frames, 60, 1);
}

TEST(FrameLoop, AFasterStreamDoesNotRaiseTheFrameRateMuch) {
  FakeWorld world;
  for (int k = 0; k < 480; ++k) world.arrivals_s.push_back(100.0 + 0.3 / 60.0 + k / 120.0);
  run(world, 4.0);
  int frames = 0;
  for (double t : world.frame_starts_s) frames += (t >= 102.0 && t < 103.0) ? 1 : 0;
  EXPECT_LE(frames, 63);
}

}  // namespace
}  // namespace tiltaim
