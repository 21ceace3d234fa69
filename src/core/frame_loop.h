#pragma once
// The real-time driver of the runtime: one Runtime::step per frame at a target rate, measured on
// the monotonic clock. Between frames the loop waits inside `wait` (the wait on every outside
// source: the network, the terminal, the window), so incoming messages are dispatched as they
// arrive and an idle process sleeps in the kernel, not in a busy loop.
//
// Frames keep their own grid whatever arrives: a message that must act at once (the driving
// phone's position) acts in its dispatch, between frames, instead of pulling the next frame in.
// Frame-counted behaviour therefore keeps its length at every rate of the senders.

#include <functional>

#include "core/runtime.h"

namespace tiltaim {

struct FrameLoopConfig {
  int fps = 60;            // target frames per second
  double run_for_s = 0.0;  // quit after this much real time; 0: until the runtime asks to quit
  // Monotonic seconds. Empty (default): std::chrono::steady_clock. Tests give a fake clock and a
  // wait that advances it.
  std::function<double()> clock_s;
};

struct FrameLoopStats {
  long frames = 0;
  double elapsed_s = 0.0;
};

class FrameLoop {
 public:
  // `wait(timeout_s)` blocks up to timeout_s for outside events, dispatching them; it may return
  // sooner. Without one the loop sleeps.
  FrameLoop(Runtime& runtime, FrameLoopConfig config, std::function<void(double)> wait = {});

  // Runs until the runtime asks to quit or run_for_s has passed. Returns the exit code.
  int run();
  const FrameLoopStats& stats() const { return stats_; }

 private:
  Runtime& runtime_;
  FrameLoopConfig config_;
  std::function<void(double)> wait_;
  FrameLoopStats stats_;
};

}  // namespace tiltaim
