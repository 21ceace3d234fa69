// The pause before a phone tries again: it grows with each failure in a row up to its ceiling,
// random shortening stays inside its share of the pause, and a success or a cancel starts over.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "connection/rejoin_backoff.h"

namespace tiltaim {
namespace {

TEST(RejoinBackoff, PausesGrowWithEachFailureInARowUpToTheLongest) {
  RejoinBackoff backoff(
      {.first_pause_s = 1.0, .growth = 2.0, .longest_pause_s = 10.0, .jitter = 0.0});
  EXPECT_FALSE(backoff.scheduled());
  const double expected[] = {1.0, 2.0, 4.0, 8.0, 10.0, 10.0};
  double now = 100.0;
  for (const double pause : expected) {
    backoff.failed(now);
    ASSERT_TRUE(backoff.scheduled());
    EXPECT_DOUBLE_EQ(*backoff.seconds_left(now), pause);
    EXPECT_FALSE(backoff.due(now + pause - 1e-6));
    EXPECT_TRUE(backoff.due(now + pause));
    backoff.take();
    EXPECT_FALSE(backoff.due(now + pause)) << "a try is taken once";
    now += pause;
  }
  EXPECT_EQ(backoff.failures(), 6);
}

TEST(RejoinBackoff, ASuccessOrACancelStartsAgainFromTheFirstPause) {
  for (const bool by_success : {true, false}) {
    RejoinBackoff backoff(
        {.first_pause_s = 0.5, .growth = 3.0, .longest_pause_s = 60.0, .jitter = 0.0});
    backoff.failed(0.0);
    backoff.failed(1.0);
    if (by_success)
      backoff.succeeded();
    else
      backoff.cancel();
    EXPECT_FALSE(backoff.scheduled());
    EXPECT_FALSE(backoff.seconds_left(5.0).has_value());
    backoff.failed(5.0);
    EXPECT_DOUBLE_EQ(*backoff.seconds_left(5.0), 0.5);
  }
}

TEST(RejoinBackoff, PhonesRefusedTogetherComeBackSpreadOutInsideTheirPause) {
  // Sixteen phones refused in the same instant, each with its own generator.
  std::vector<double> due;
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    RejoinBackoff backoff(
        {.first_pause_s = 2.0, .growth = 2.0, .longest_pause_s = 30.0, .jitter = 0.5}, seed);
    backoff.failed(0.0);
    const double left = *backoff.seconds_left(0.0);
    EXPECT_GE(left, 1.0);
    EXPECT_LE(left, 2.0);
    due.push_back(left);
  }
  std::sort(due.begin(), due.end());
  EXPECT_GT(due.back() - due.front(), 0.25) << "the tries are spread, not all at one instant";
}

}  // namespace
}  // namespace tiltaim
