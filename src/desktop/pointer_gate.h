#pragma once
// The two conditions that hold the driving phone's moves of the desktop cursor back, so that a
// phone never takes the desktop's own mouse away for good:
// - the local mouse's yield: when the pointer moves without the desktop moving it (the person at
//   the computer took the mouse), no phone moves it for `yield_s` of real time after the last
//   such move; after that the driving phone gets it back once it turns again;
// - a phone at rest: a phone whose pointer stays within `still_fraction` of the screen for
//   `rest_s` (lying on the table) stops moving the cursor until it turns past that again.
// While neither holds, every move goes through. Times are real seconds (the runtime's unscaled
// clock), positions the phone's screen fractions.

#include <optional>

namespace tiltaim {

// What holds the pointer back, for the desktop's card.
enum class PointerHold { None, LocalMouse, PhoneAtRest };

class PointerGate {
 public:
  struct Settings {
    double yield_s = 3.0;
    double rest_s = 5.0;
    // A turn smaller than this, on either axis, is a phone lying still: about 10 pixels of a
    // 1920-pixel-wide screen, above the jitter of a filtered phone on a table.
    float still_fraction = 0.005f;
  };

  PointerGate() = default;
  explicit PointerGate(Settings settings) : settings_(settings) {}
  void set_yield_s(double yield_s) { settings_.yield_s = yield_s; }

  // The local mouse moved at `now_s`.
  void local_motion(double now_s);
  // Whether the driving phone may move the cursor to fractions (x, y) at `now_s`; called with
  // each move it would make.
  bool allows(float x, float y, double now_s);
  // A phone that starts to drive, or a screen that changed under a phone, moves the cursor at
  // once; a local yield still in course goes on.
  void restart();

  PointerHold hold(double now_s) const;

 private:
  bool yielding(double now_s) const { return yield_until_s_ && now_s < *yield_until_s_; }

  Settings settings_;
  std::optional<double> yield_until_s_;
  // Where the phone last turned past still_fraction, and when.
  std::optional<float> anchor_x_, anchor_y_;
  double anchor_at_s_ = 0.0;
  // The phone's moves wait for it to turn again (at rest, or after a yield).
  bool held_ = false;
  bool at_rest_ = false;  // held_ because the phone lay still, not because of a yield
};

}  // namespace tiltaim
