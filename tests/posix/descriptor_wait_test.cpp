// The frame loop's wait on several sources: input that counts ends it at once whatever else is
// waited on, other input is taken without ending it, timers of a source wake it, and a quiet
// wait sleeps in the kernel instead of polling.
#include "platform/posix/descriptor_wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

enum class Counts { No, Yes };

// A pipe whose read end is the source; dispatch() drains it.
class PipeSource final : public WaitSource {
 public:
  explicit PipeSource(Counts counts) : counts_(counts) {
    if (::pipe(fds_) != 0) ADD_FAILURE() << "pipe failed";
  }
  ~PipeSource() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void write_byte() const { (void)!::write(fds_[1], "x", 1); }

  int wait_descriptor() const override { return fds_[0]; }
  int dispatch() override {
    ++dispatches;
    int got = 0;
    char buffer[64];
    pollfd p{fds_[0], POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<int>(n);
    }
    received += got;
    return counts_ == Counts::Yes ? got : 0;
  }

  int dispatches = 0;
  int received = 0;

 private:
  Counts counts_;
  int fds_[2] = {-1, -1};
};

class TimerSource final : public WaitSource {
 public:
  int wait_descriptor() const override { return -1; }
  double wake_within_s() const override { return 0.01; }
  int dispatch() override { return ++dispatches, 0; }
  int dispatches = 0;
};

// Writes to `source` after `delay_s` from another thread.
std::thread write_later(const PipeSource& source, double delay_s) {
  return std::thread([&source, delay_s] {
    std::this_thread::sleep_for(std::chrono::duration<double>(delay_s));
    source.write_byte();
  });
}

// A window that only needs the next frame and a network whose messages end the wait.
struct WindowAndNetwork : ::testing::Test {
  WindowAndNetwork() {
    wait.add(window);
    wait.add(network);
  }
  // Waits up to `timeout_s` while `source` gets a byte after `delay_s`; returns the seconds
  // waited and the wait's result in `handled`.
  double wait_with_byte_later(const PipeSource& source, double delay_s, double timeout_s) {
    const double start = monotonic_now_s();
    std::thread writer = write_later(source, delay_s);
    handled = wait.wait(timeout_s);
    writer.join();
    return monotonic_now_s() - start;
  }
  PipeSource window{Counts::No};
  PipeSource network{Counts::Yes};
  DescriptorWait wait;
  int handled = 0;
};

TEST_F(WindowAndNetwork, ANetworkMessageEndsTheWaitAtOnceWhileTheWindowIsQuiet) {
  EXPECT_LT(wait_with_byte_later(network, 0.05, 10.0), 5.0) << "woken by the message";
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(network.received, 1);
  EXPECT_LE(wait.wakes(), 2);
}

TEST_F(WindowAndNetwork, WindowInputIsTakenWithoutEndingTheWaitAndAQuietWaitSleeps) {
  EXPECT_GE(wait_with_byte_later(window, 0.02, 0.2), 0.19) << "the wait runs to its end";
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(window.received, 1) << "handled when it came, not at the next frame";
  EXPECT_LE(wait.wakes(), 3) << "one wake for the input, one for the end: no polling";
}

TEST(DescriptorWait, ASourcesTimerWakesTheWaitAndInputBeforeTheWaitIsTakenFirst) {
  TimerSource timer;
  PipeSource network(Counts::Yes);
  DescriptorWait wait;
  wait.add(timer);
  wait.add(network);
  EXPECT_EQ(wait.wait(0.1), 0);
  // About ten wakes for a 10 ms timer over 100 ms; a loose bound, since sleeps run long.
  EXPECT_GE(timer.dispatches, 4);
  EXPECT_LE(timer.dispatches, 12);
  network.write_byte();
  const long wakes = wait.wakes();
  EXPECT_EQ(wait.wait(10.0), 1);
  EXPECT_EQ(wait.wakes(), wakes) << "no sleep at all";
  wait.remove(timer);
  const int timer_dispatches = timer.dispatches;
  EXPECT_EQ(wait.wait(0.05), 0);
  EXPECT_EQ(timer.dispatches, timer_dispatches);
}

}  // namespace
}  // namespace tiltaim
