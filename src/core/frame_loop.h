#pragma once
// The real-time driver of the runtime: one Runtime::step per frame at a target rate, measured on
// the monotonic clock. Between frames the loop waits inside `wait` (the network service call),
// so incoming messages are dispatched as they arrive and an idle process sleeps in the kernel,
// not in a busy loop.
//
// Frame-phase lock: a component that receives a time-critical message (a position of the phone
// that drives the cursor) calls request_early_frame(). When that happens in the later part of a
// frame interval, the next frame starts at once and the following interval counts from there, so
// the frame that uses the message runs right after it arrived while the frame rate stays at the
// sender's rate (frame-counted behaviour keeps its length).

#include <functional>

#include "core/runtime.h"

namespace tiltaim {

struct FrameLoopConfig {
  int fps = 60;            // target frames per second
  double run_for_s = 0.0;  // quit after this much real time; 0: until the runtime asks to quit
  // A request in the last part of the interval starts the frame early; earlier requests wait for
  // the normal deadline (fraction of the interval). Frames are therefore never closer than this,
  // so a faster stream cannot push the rate past its target by much.
  double early_frame_after = 0.75;
  // While requests keep coming, the deadline may be held open this much longer (fraction of the
  // interval) waiting for the next one, so sender jitter does not make the lock slip a whole frame.
  double lock_slack = 0.25;
  // Monotonic seconds. Empty (default): std::chrono::steady_clock. Tests give a fake clock and a
  // wait that advances it.
  std::function<double()> clock_s;
};

struct FrameLoopStats {
  long frames = 0;
  long early_frames = 0;
  double elapsed_s = 0.0;
};

class FrameLoop {
 public:
  // `wait(timeout_s)` blocks up to timeout_s for outside events, dispatching them; it may return
  // sooner. Without one the loop sleeps.
  FrameLoop(Runtime& runtime, FrameLoopConfig config, std::function<void(double)> wait = {});
  ~FrameLoop();

  // Runs until the runtime asks to quit or run_for_s has passed. Returns the exit code.
  int run();
  const FrameLoopStats& stats() const { return stats_; }

  // Called by the component that just handled a time-critical message.
  void request_early_frame() { early_requested_ = true; }
  static FrameLoop* current();

 private:
  Runtime& runtime_;
  FrameLoopConfig config_;
  std::function<void(double)> wait_;
  FrameLoopStats stats_;
  bool early_requested_ = false;
  double last_request_s_ = -1.0;
  FrameLoop* previous_ = nullptr;
};

// Asks the running frame loop (if any) to start the next frame early; see FrameLoop.
void request_early_frame();

}  // namespace tiltaim
