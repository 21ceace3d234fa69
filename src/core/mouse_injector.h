#pragma once
// Injection of the desktop's real mouse input, installed as `platform().injector`: the cursor
// moves to a pixel, and a button goes down or up at the cursor's position. Each call says
// whether it was carried out; a failure's message says what to install or change, and nothing
// of a failed call was injected. The desktop's ServerCursorCommand speaks of these calls in the
// Windows terms it is defined in (SetCursorPos, mouse_event and its flag bits); of the backends
// only user32 translates back to them. Backends live in platform/inject and are chosen with
// `--injector`.

#include <string_view>

#include "core/mouse_button.h"
#include "core/result.h"

namespace tiltaim {

enum class ButtonState { Down, Up };

// Why nothing can be injected when no backend is available at all.
inline constexpr std::string_view kNoInjectorReason =
    "no mouse injector (install libxtst6 and run under X11, or give write access to /dev/uinput)";

class MouseInjector {
 public:
  virtual ~MouseInjector() = default;

  // Moves the cursor to a pixel of the primary display, origin at its top-left corner, y growing
  // downwards. Coordinates outside the display are passed on unchanged; the system decides what
  // happens to them.
  virtual VoidResult move_to(int x_px, int y_px) = 0;

  // Puts `button` down or up at the cursor's current position. Nothing is filtered: two downs in
  // a row are two presses, and a button put down stays down until it is put up.
  virtual VoidResult set_button(MouseButton button, ButtonState state) = 0;
};

}  // namespace tiltaim
