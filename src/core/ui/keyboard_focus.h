#pragma once
// The widgets from the keyboard: Tab and Shift+Tab move a focus through the controls a pointer
// could press now (buttons and toggles that are active, interactable and not covered: while a
// dialog covers the rest, only its own), in paint order, round at the ends; Return or Space
// presses the focused one as a click would. The painter draws a ring around the focused control.
// The focus is dropped when its control can no longer be reached (hidden, covered, disabled),
// and nothing is focused until the first Tab, so a pointer-only user sees no ring.

#include <vector>

#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Input;
class PointerDispatcher;
class Runtime;
class Selectable;

class KeyboardFocus {
 public:
  struct State {
    Ref<Selectable> focused;
  };
  static State& state(Runtime& runtime);

  // Reads this frame's keys; call after the input's begin_frame and the frame's pointer dispatch.
  // Returns whether a key was used (a Tab, or a press of the focused control).
  static bool handle(Runtime& runtime, const Input& input, const PointerDispatcher& pointers);

  // The controls Tab goes through now, in order.
  static std::vector<Selectable*> reachable(const Runtime& runtime,
                                            const PointerDispatcher& pointers);
  // Whether a pointer at the middle of `control` would reach it (nothing drawn over it).
  static bool is_reachable(const Selectable& control, const PointerDispatcher& pointers);

  // Clicks a button, flips a toggle.
  static void press(Selectable& control);
};

}  // namespace tiltaim
