#include "core/frame_loop.h"

#include <chrono>
#include <thread>

#include "core/monotonic_clock.h"

namespace tiltaim {

FrameLoop::FrameLoop(Runtime& runtime, FrameLoopConfig config, std::function<void(double)> wait)
    : runtime_(runtime), config_(config), wait_(std::move(wait)) {}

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
    while (true) {
      const double now = now_s();
      if (now >= deadline) break;
      if (wait_)
        runtime_.run_guarded("network dispatch", [&] { wait_(deadline - now); });
      else
        std::this_thread::sleep_for(std::chrono::duration<double>(deadline - now));
    }
    // On time, the next interval keeps the deadline grid, so wake-up latency does not drift the
    // rate; after a stall (a frame or a dispatch that ran long) there is no catching up.
    const double now = now_s();
    frame_start = now - deadline > 0.1 * interval ? now : deadline;
  }
  return runtime_.exit_code();
}

}  // namespace tiltaim
