#include "core/frame_loop.h"

#include <chrono>
#include <thread>

#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {
FrameLoop* g_loop = nullptr;
}  // namespace

FrameLoop::FrameLoop(Runtime& runtime, FrameLoopConfig config, std::function<void(double)> wait)
    : runtime_(runtime), config_(config), wait_(std::move(wait)), previous_(g_loop) {
  g_loop = this;
}

FrameLoop::~FrameLoop() {
  g_loop = previous_;
}

FrameLoop* FrameLoop::current() {
  return g_loop;
}

void request_early_frame() {
  if (FrameLoop* loop = FrameLoop::current()) loop->request_early_frame();
}

int FrameLoop::run() {
  const auto now_s = [this] { return clock_or_monotonic(config_.clock_s); };
  const double interval = 1.0 / config_.fps;
  const double start = now_s();
  double frame_start = start;
  double last_frame = start;
  while (true) {
    const double t = now_s();
    runtime_.step(static_cast<float>(t - last_frame));
    last_frame = t;
    ++stats_.frames;
    stats_.elapsed_s = t - start;
    if (runtime_.quit_requested()) break;
    if (config_.run_for_s > 0.0 && t - start >= config_.run_for_s) break;

    // Wait for the next frame's deadline, dispatching outside events meanwhile.
    const double deadline = frame_start + interval;
    const bool locked = last_request_s_ >= 0.0 && t - last_request_s_ < 1.0;
    const double hold_until = locked ? deadline + config_.lock_slack * interval : deadline;
    early_requested_ = false;
    bool early = false;
    bool requested = false;
    while (true) {
      const double now = now_s();
      if (early_requested_) {
        requested = true;
        last_request_s_ = now;
        early_requested_ = false;
        if (now >= frame_start + config_.early_frame_after * interval) {
          early = true;
          ++stats_.early_frames;
          break;
        }
      }
      // Locked to a stream: past the deadline, keep waiting a little for its next message.
      const double until = (locked && now >= deadline) ? hold_until : deadline;
      if (now >= until) break;
      if (wait_)
        runtime_.run_guarded("network dispatch", [&] { wait_(until - now); });
      else
        std::this_thread::sleep_for(std::chrono::duration<double>(until - now));
    }
    // A whole interval (and its hold) without a message: the stream has stopped, so stop holding
    // frames open for it.
    if (locked && !requested) last_request_s_ = -1.0;
    const double now = now_s();
    // The next interval counts from an early or held frame's real start; an on-time frame keeps
    // the deadline grid so wake-up latency does not drift the rate; after a stall, no catching up.
    frame_start = (early || now - deadline > 0.1 * interval) ? now : deadline;
  }
  return runtime_.exit_code();
}

}  // namespace tiltaim
