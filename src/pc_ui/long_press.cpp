/*
 * Stamps a press with unscaled time and checks its age every frame, raising on_long_press once it
 * reaches hold_s.
 */
#include "pc_ui/long_press.h"

#include "core/game_object.h"
#include "core/runtime.h"

namespace tiltaim {

double LongPress::now_s() const {
  return game_object().runtime().time().unscaled_time_s;
}

void LongPress::on_pointer_down(const PointerEventData&) {
  pressed_since_s_ = now_s();
}

void LongPress::on_update() {
  // A negative stamp means that no press is waiting.
  if (pressed_since_s_ < 0.0 || now_s() - pressed_since_s_ < hold_s) return;
  pressed_since_s_ = -1.0;  // once per press
  on_long_press.raise();
}

}  // namespace tiltaim
