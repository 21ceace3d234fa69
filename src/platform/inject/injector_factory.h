#pragma once
// Chooses the mouse injector of the desktop from its `--injector` option:
//   auto      user32 on Windows; on Linux xtest when DISPLAY is set and the server has XTEST,
//             else uinput when /dev/uinput is writable, else none with one warning saying what
//             to install or which permission is missing. Under a Wayland session (WAYLAND_DISPLAY
//             set) uinput comes first, as XTEST reaches only X applications there.
//   xtest     X11 through XTEST (Linux)
//   uinput    a virtual pointer through /dev/uinput (Linux, X11 and Wayland)
//   user32    user32.dll (Windows; elsewhere every call raises the not-supported error)
//   log:FILE  one line per call appended to FILE
//   none      every call raises the not-supported error
// A backend named outright that cannot start is an error (the program exits with code 2);
// only `auto` falls back.

#include <memory>
#include <string>
#include <string_view>

#include "core/display.h"
#include "core/mouse_injector.h"
#include "core/result.h"

namespace tiltaim {

struct InjectorConfig {
  // Size of the display a uinput pointer spans, in pixels: the display backend's resolution.
  // Default 1920x1080.
  Resolution display_px{1920, 1080};
  // The X display for xtest. Empty (default): the DISPLAY environment variable.
  std::string x_display;
  // The uinput device node. Default /dev/uinput.
  std::string uinput_path = "/dev/uinput";
};

struct InjectorChoice {
  std::unique_ptr<MouseInjector> injector;  // never nullptr
  std::string backend;                      // the backend chosen: "xtest", "none", ...
};

// The error is one line naming the option, for exit code 2.
Result<InjectorChoice> make_injector(std::string_view option, const InjectorConfig& config = {});

}  // namespace tiltaim
