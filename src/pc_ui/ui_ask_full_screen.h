#pragma once
// The question asked before the mini-game starts: play it in full screen? "Yes" switches the
// window to full screen and loads the mini-game; "No" only closes the question, leaving the menu
// and the window mode as they were. The component sits on the question's own panel.

#include "core/component.h"

namespace tiltaim {

class UIAskFullScreen : public Component {
  TILTAIM_COMPONENT(UIAskFullScreen)
 public:
  void ButtonYes();
  void ButtonNo();
};

}  // namespace tiltaim
