#pragma once
// The Windows mouse_event flag bit of one button transition: LEFTDOWN 0x2, LEFTUP 0x4, RIGHTDOWN
// 0x8, RIGHTUP 0x10, MIDDLEDOWN 0x20, MIDDLEUP 0x40. The user32 backend hands it to Windows, and
// the log backend writes it so that its lines read as the Windows calls. (The desktop's own
// MouseEventFlags hold the same values; backends do not include feature folders.)

#include "core/mouse_button.h"
#include "core/mouse_injector.h"

namespace tiltaim {

constexpr int windows_button_flag(MouseButton button, ButtonState state) {
  const int down = button == MouseButton::Right    ? 0x0008
                   : button == MouseButton::Middle ? 0x0020
                                                   : 0x0002;
  // Each button's "up" bit is the one above its "down" bit.
  return state == ButtonState::Down ? down : down << 1;
}

}  // namespace tiltaim
