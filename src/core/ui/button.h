#pragma once
// A push button. A pointer backend calls click() when the user taps it; scripts and tests call it
// the same way.

#include "core/component.h"
#include "core/event.h"

namespace tiltaim {

class Button : public Component {
  TILTAIM_COMPONENT(Button)
 public:
  // Raised on every accepted click. NOTE: handlers may destroy the button's object; the
  // destruction is deferred to the end of the frame, so the button stays valid during the raise.
  Event<> on_click;
  // A button that is not interactable stays visible and ignores clicks.
  bool interactable = true;

  // Raises on_click, unless the button is not interactable or is not active and enabled.
  void click();
};

}  // namespace tiltaim
