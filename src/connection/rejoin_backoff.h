#pragma once
// When a phone tries again after its connection was closed or refused for a passing reason (the
// desktop was busy with other handshakes from the same address, was full, or went quiet): the
// first try comes after `first_pause_s`, and every failed try in a row multiplies the pause by
// `growth`, up to `longest_pause_s`. Each pause is shortened by a random part of up to
// `jitter` of itself, so that phones refused together (sixteen started at once behind one
// address) do not all come back in the same instant and crowd each other out again.
// Times are monotonic seconds, whatever clock the caller reads.

#include <cstdint>
#include <optional>
#include <random>

namespace tiltaim {

struct RejoinBackoffConfig {
  double first_pause_s = 1.0;     // seconds before the first try
  double growth = 2.0;            // each failed try in a row multiplies the pause by this
  double longest_pause_s = 30.0;  // the pause grows no longer than this
  double jitter = 0.25;           // up to this fraction of a pause is taken off at random
};

class RejoinBackoff {
 public:
  explicit RejoinBackoff(RejoinBackoffConfig config = {},
                         std::uint32_t seed = std::random_device{}());

  // An attempt (or the connection) ended for a passing reason at `now_s`: the next try is due
  // after the next pause.
  void failed(double now_s);
  // The connection was accepted: the next failure starts again from the first pause.
  void succeeded() { cancel(); }
  // Nothing is to be tried again (the user left, or the reason was not a passing one).
  void cancel() {
    failures_ = 0;
    due_s_.reset();
  }

  // Whether a try is scheduled, and whether its time has come.
  bool scheduled() const { return due_s_.has_value(); }
  bool due(double now_s) const { return due_s_ && now_s >= *due_s_; }
  // Takes the scheduled try: it is no longer scheduled until the next failure.
  void take() { due_s_.reset(); }
  // Seconds until the scheduled try (0 once due); nothing when none is scheduled.
  std::optional<double> seconds_left(double now_s) const;
  // Failed attempts in a row so far.
  int failures() const { return failures_; }

 private:
  RejoinBackoffConfig config_;
  std::minstd_rand random_;
  int failures_ = 0;
  std::optional<double> due_s_;
};

}  // namespace tiltaim
