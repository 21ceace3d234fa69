#pragma once
// The receiver's record of which message counters it has already accepted, as IPsec, DTLS and
// WireGuard keep it: the highest counter seen and a bitmap of the kWindow counters below it.
// A counter above the highest is new; one inside the window is new unless its bit is set; one
// below the window is refused as too old. So messages that are lost or arrive out of order
// still open, and each counter opens once.
// NOTE: look first (fresh), open the message, and only then mark it: a forgery must not move
// the window.

#include <cstdint>

namespace tiltaim {

class ReplayWindow {
 public:
  static constexpr std::uint64_t kWindow = 64;

  // Whether `counter` has not been accepted yet and is not too old to tell.
  bool fresh(std::uint64_t counter) const {
    if (!any_ || counter > highest_) return true;
    const std::uint64_t behind = highest_ - counter;
    if (behind >= kWindow) return false;
    return ((seen_ >> behind) & 1u) == 0;
  }

  // Records `counter` as accepted. Call only after fresh(counter) held and the message opened.
  void mark(std::uint64_t counter) {
    if (!any_) {
      any_ = true;
      highest_ = counter;
      seen_ = 1;
      return;
    }
    if (counter > highest_) {
      const std::uint64_t ahead = counter - highest_;
      seen_ = ahead >= kWindow ? 0 : seen_ << ahead;
      seen_ |= 1;
      highest_ = counter;
      return;
    }
    seen_ |= std::uint64_t{1} << (highest_ - counter);
  }

  std::uint64_t highest() const { return highest_; }

 private:
  bool any_ = false;
  std::uint64_t highest_ = 0;
  std::uint64_t seen_ = 0;  // bit i: highest_ - i was accepted
};

}  // namespace tiltaim
