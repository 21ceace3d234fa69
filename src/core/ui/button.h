#pragma once
// A push button: a pointer that goes down and comes up over it clicks it (see
// pointer_dispatcher.h); scripts and tests call click() the same way.

#include "core/event.h"
#include "core/ui/selectable.h"

namespace tiltaim {

class Button : public Selectable {
  TILTAIM_COMPONENT(Button)
 public:
  // Raised on every accepted click. NOTE: handlers may destroy the button's object; the
  // destruction is deferred to the end of the frame, so the button stays valid during the raise.
  Event<> on_click;
  // The button that closes its dialog without doing anything (No, Close): the desktop's Escape
  // presses it while the dialog is open on top.
  bool cancels_dialog = false;
  // Raises on_click, unless the button is not interactable or is not active and enabled.
  void click();

  void on_pointer_click(const PointerEventData&) override { click(); }
};

}  // namespace tiltaim
