#pragma once
// Injection of the desktop's real mouse input, installed as `platform().injector`. The two calls
// have the shape of the Windows user-interface functions of the same names, so every backend
// (Windows, X11, uinput, a log) receives exactly what the desktop cursor component asks for.
// Backends live in platform/inject and are chosen with `--injector`.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tiltaim {

// The running system cannot inject this call. The message names the function and says what to
// install or change; the runtime logs it once per distinct text and then only counts it, so a
// desktop without an injector keeps running and tells why nothing moves.
class NotSupportedError : public std::runtime_error {
 public:
  // "<function> is not supported here: <reason>".
  NotSupportedError(std::string_view function, std::string_view reason)
      : std::runtime_error(std::string(function) +
                           " is not supported here: " + std::string(reason)) {}
};

// Why nothing can be injected when no backend is available at all.
inline constexpr std::string_view kNoInjectorReason =
    "no mouse injector (install libxtst6 and run under X11, or give write access to /dev/uinput)";

class MouseInjector {
 public:
  virtual ~MouseInjector() = default;

  // Moves the cursor to a pixel of the primary display, origin at its top-left corner, y growing
  // downwards. Coordinates outside the display are passed on unchanged; the system decides what
  // happens to them.
  virtual void set_cursor_pos(int x, int y) = 0;

  // One mouse event at the cursor's current position. `flags` holds the Windows mouse-event
  // bits (see desktop/mouse_event_flags.h); dx, dy, data and extra mean what they mean there.
  // Throws NotSupportedError for bits the backend cannot inject, before injecting anything.
  virtual void mouse_event(int flags, int dx, int dy, int data, int extra) = 0;
};

}  // namespace tiltaim
