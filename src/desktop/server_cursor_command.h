#pragma once
// The desktop's lowest cursor layer: moves the real cursor to a pixel and presses or releases
// the left, right and middle buttons at the cursor's position, through platform().injector. It
// decides nothing and keeps no state; the active-cursor driver moves it every frame and the
// cursor commands of the phones press its buttons.

#include "core/component.h"

namespace tiltaim {

class ServerCursorCommand : public Component {
  TILTAIM_COMPONENT(ServerCursorCommand)

 public:
  // Every operation throws NotSupportedError (naming SetCursorPos or mouse_event) when no
  // injector is installed or the installed one cannot inject; nothing is injected then.

  // Desktop pixel, origin top-left of the primary display; out-of-display values unchanged.
  void MousePosition(int x, int y);
  // The presses only press: a press without its release leaves the button held down.
  void MouseLeftClick();
  void MouseLeftRelease();
  void MouseRightClick();
  void MouseRightRelease();
  void MouseMiddleClick();
  void MouseMiddleRelease();
};

}  // namespace tiltaim
