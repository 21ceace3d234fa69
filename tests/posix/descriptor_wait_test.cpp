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
#include "support/sleeping_thread.h"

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
  // Whether a byte waits to be read (safe from any thread: it asks the kernel).
  bool pending() const {
    pollfd p{fds_[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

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

// Wakes the wait every 10 ms; its `counts_at`-th look counts as an event, ending the wait.
class TimerSource final : public WaitSource {
 public:
  explicit TimerSource(int counts_at) : counts_at_(counts_at) {}
  int wait_descriptor() const override { return -1; }
  double wake_within_s() const override { return 0.01; }
  int dispatch() override { return ++dispatches == counts_at_ ? 1 : 0; }
  int dispatches = 0;

 private:
  int counts_at_;
};

// Writes to `source` from another thread once `waiter` sleeps in the wait (so the byte comes
// during a wait under way, however late the machine lets it begin).
std::thread write_when_waiting(const PipeSource& source, pid_t waiter) {
  return std::thread([&source, waiter] {
    EXPECT_TRUE(test::wait_until_in_ppoll(waiter, std::chrono::seconds(30)))
        << "the wait never began";
    source.write_byte();
  });
}

// A window that only needs the next frame and a network whose messages end the wait.
struct WindowAndNetwork : ::testing::Test {
  WindowAndNetwork() {
    wait.add(window);
    wait.add(network);
  }
  // Waits up to `timeout_s` while `source` gets a byte once the wait sleeps; returns the seconds
  // waited and the wait's result in `handled`.
  double wait_with_byte_during(const PipeSource& source, double timeout_s) {
    const double start = monotonic_now_s();
    std::thread writer = write_when_waiting(source, test::this_thread_id());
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
  EXPECT_LT(wait_with_byte_during(network, 60.0), 30.0) << "woken by the message";
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(network.received, 1);
  EXPECT_LE(wait.wakes(), 2);
}

TEST_F(WindowAndNetwork, WindowInputIsTakenWithoutEndingTheWaitAndAQuietWaitSleeps) {
  const pid_t waiter = test::this_thread_id();
  std::thread writer([&] {
    EXPECT_TRUE(test::wait_until_in_ppoll(waiter, std::chrono::seconds(30)));
    window.write_byte();
    // Once the window's byte is taken and the wait sleeps again, a message ends it.
    while (window.pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::wait_until_in_ppoll(waiter, std::chrono::seconds(30)));
    network.write_byte();
  });
  handled = wait.wait(60.0);
  writer.join();
  EXPECT_EQ(handled, 1) << "the window's input did not end the wait; the message did";
  EXPECT_EQ(window.received, 1) << "handled when it came, not at the next frame";
  EXPECT_EQ(network.received, 1);
  EXPECT_LE(wait.wakes(), 3) << "one wake for the input, one for the message: no polling";
}

TEST(DescriptorWait, ASourcesTimerWakesTheWaitAndInputBeforeTheWaitIsTakenFirst) {
  TimerSource timer(5);
  PipeSource network(Counts::Yes);
  DescriptorWait wait;
  wait.add(timer);
  wait.add(network);
  const double start = monotonic_now_s();
  EXPECT_EQ(wait.wait(60.0), 1) << "the timer's wakes end it, not the minute running out";
  // One look before sleeping, then one per wake; a sleep never ends early, so four wakes took
  // 40 ms at least (on a loaded machine, more): the wait sleeps between them, no polling.
  EXPECT_EQ(timer.dispatches, 5);
  EXPECT_EQ(wait.wakes(), 4);
  EXPECT_GE(monotonic_now_s() - start, 0.039);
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
