#pragma once
// The mouse buttons the system reads (Input) and presses (MouseInjector).

namespace tiltaim {

// `Count` is not a button: it is the number of buttons, for tables indexed by button.
enum class MouseButton { Left, Right, Middle, Count };

}  // namespace tiltaim
