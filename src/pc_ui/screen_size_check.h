#pragma once
// Full screen for as long as its scene lasts: it switches the window to full-screen mode when it
// starts and back out of it when it is destroyed (its scene is left). Nothing per frame, so the
// options bar's full-screen button still toggles the mode in between.

#include "core/component.h"

namespace tiltaim {

class ScreenSizeCheck : public Component {
  TILTAIM_COMPONENT(ScreenSizeCheck)

 protected:
  void on_start() override;
  void on_destroy() override;
};

}  // namespace tiltaim
