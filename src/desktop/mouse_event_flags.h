#pragma once
// The Windows mouse-event flag bits of the button operations of ServerCursorCommand.

#include <cstdint>

namespace tiltaim {

// Only the six button members are ever passed, one per call; moves always go through
// SetCursorPos, never through MOVE.
// NOTE: <windows.h> defines ABSOLUTE as a macro. Include this header before it, and name that
// member only where <windows.h> is not included.
enum class MouseEventFlags : std::int32_t {
  MOVE = 1,
  LEFTDOWN = 2,
  LEFTUP = 4,
  RIGHTDOWN = 8,
  RIGHTUP = 16,
  MIDDLEDOWN = 32,
  MIDDLEUP = 64,
  ABSOLUTE = 32768,
};

}  // namespace tiltaim
