#include "desktop/pointer_gate.h"

#include <cmath>

namespace tiltaim {

void PointerGate::local_motion(double now_s) {
  yield_until_s_ = now_s + settings_.yield_s;
  held_ = true;
  at_rest_ = false;
}

bool PointerGate::allows(float x, float y, double now_s) {
  const bool turned = !anchor_x_ || std::fabs(x - *anchor_x_) > settings_.still_fraction ||
                      std::fabs(y - *anchor_y_) > settings_.still_fraction;
  if (turned) {
    anchor_x_ = x;
    anchor_y_ = y;
    anchor_at_s_ = now_s;
    // A turn during the yield does not count: the phone takes the pointer back with a turn
    // after it.
    if (!yielding(now_s)) held_ = at_rest_ = false;
  } else if (!held_ && now_s - anchor_at_s_ >= settings_.rest_s) {
    held_ = at_rest_ = true;
  }
  return !held_ && !yielding(now_s);
}

void PointerGate::restart() {
  anchor_x_.reset();
  anchor_y_.reset();
}

PointerHold PointerGate::hold(double now_s) const {
  if (yielding(now_s) || (held_ && !at_rest_)) return PointerHold::LocalMouse;
  return held_ ? PointerHold::PhoneAtRest : PointerHold::None;
}

}  // namespace tiltaim
