#pragma once
// The mouse buttons that one phone's cursor object holds down on the desktop. Presses and
// releases go through an injection component (ServerCursorCommand); each press is remembered
// with the component it went through, so a cursor object that goes away in the middle of a
// click (its phone disconnected during the 0.05 s of a fire) lets go of what it pressed instead
// of leaving the button held in the operating system.
//
// Every release matches a press that went down through this object: a release of a button
// whose press never reached the desktop (it came before the phone had a back-link, while it was
// paused, or the phone lost it) injects nothing, since a lone button-up would end a press that
// the physical mouse or another phone holds. Presses are counted, so two overlapping clicks
// still give down, down, up, up.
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
  // Releases one press of `button` that went down, through `via`, or without one through the
  // component that pressed it; with no press outstanding nothing is injected.
  void release(MouseButton button, ServerCursorCommand* via, std::string_view where);
  // Releases every button still held, once each, through the component that pressed it.
  void release_all(std::string_view where);
  bool held(MouseButton button) const;

 private:
  struct Held {
    Ref<ServerCursorCommand> via;  // the component of the latest press
    int presses = 0;               // presses that went down and are not yet released
  };
  std::array<Held, 3> held_;
};

}  // namespace tiltaim
