#pragma once
// The desktop's lowest cursor layer: moves the real cursor to a pixel and presses or releases
// the left, right and middle buttons at the cursor's position, through platform().injector. It
// decides nothing and keeps no state; the active-cursor driver moves it every frame and the
// cursor commands of the phones press its buttons.

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/component.h"

namespace tiltaim {

// The running system cannot inject this call. The message names the Windows function the
// operation stands for and says what to install or change; the runtime's step guard logs it once
// per distinct text and then only counts it, so a desktop without an injector keeps running and
// tells why nothing moves.
class NotSupportedError : public std::runtime_error {
 public:
  // "<function> is not supported here: <reason>".
  NotSupportedError(std::string_view function, std::string_view reason)
      : std::runtime_error(std::string(function) +
                           " is not supported here: " + std::string(reason)) {}
};

class ServerCursorCommand : public Component {
  TILTAIM_COMPONENT(ServerCursorCommand)

 public:
  // Every operation throws NotSupportedError (naming SetCursorPos or mouse_event) when no
  // injector is installed or the installed one fails, with the injector's reason; nothing is
  // injected then.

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
