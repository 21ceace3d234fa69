#pragma once
// The window's keys, once a frame after the pointers were routed: first the keyboard focus
// (core/ui/keyboard_focus.h: Tab, Shift+Tab, Return, Space), then the desktop's own keys:
// - Escape presses the cancel button (Button::cancels_dialog) of the dialog open on top, else
//   leaves full screen;
// - F11 switches full screen on or off.
// In Cubezap Escape stays the game's "Cancel" input alone (it pauses the game), so there it
// neither closes nor leaves anything; F11 is the way out of full screen there.

namespace tiltaim {

class Input;
class PointerDispatcher;
class Runtime;

void handle_window_keys(Runtime& runtime, const Input& input, const PointerDispatcher& pointers);

}  // namespace tiltaim
