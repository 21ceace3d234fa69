#pragma once
// The mouse buttons that one phone's cursor object holds down on the desktop. Presses and
// releases go through an injection component (ServerCursorCommand); each press is remembered
// with the component it went through, so a cursor object that goes away in the middle of a
// click (its phone disconnected during the 0.05 s of a fire) lets go of what it pressed instead
// of leaving the button held in the operating system.
//
// A button counts as held from a press until the next release of that button, like the
// operating system's own button state: two presses and one release leave it released.
// Injection errors (NotSupportedError) are reported through the runtime's error log under
// `where` and never thrown; a press that failed is not counted as held.

#include <array>
#include <string_view>

#include "core/handle.h"
#include "core/input.h"

namespace tiltaim {

class ServerCursorCommand;

class CursorButtons {
 public:
  // Presses through `via`; with no component nothing is injected.
  void press(MouseButton button, ServerCursorCommand* via, std::string_view where);
  // Releases through `via`; without one, through the component that pressed the button while it
  // is held, else nothing is injected.
  void release(MouseButton button, ServerCursorCommand* via, std::string_view where);
  // Releases every button still held, each through the component that pressed it.
  void release_all(std::string_view where);
  bool held(MouseButton button) const;

 private:
  std::array<Ref<ServerCursorCommand>, 3> held_via_;
};

}  // namespace tiltaim
