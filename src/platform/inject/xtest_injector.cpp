#include "platform/inject/xtest_injector.h"

// Xlib last: its macros (None, Bool, Status...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tiltaim {
namespace {

unsigned x_button(MouseButton button) {
  return button == MouseButton::Middle ? 2 : button == MouseButton::Right ? 3 : 1;
}

}  // namespace

Result<std::unique_ptr<XTestInjector>> XTestInjector::open(const std::string& display_name) {
  const char* name = display_name.empty() ? nullptr : display_name.c_str();
  ::Display* display = XOpenDisplay(name);
  if (!display) {
    const char* shown = XDisplayName(name);
    return Error{std::string("cannot open X display '") + (shown ? shown : "") +
                 "' (is DISPLAY set and the X server running, and may this user connect to it?)"};
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    Error error{std::string("the X server of display '") + DisplayString(display) +
                "' has no XTEST extension, which fake input needs (enable it in the server, or "
                "use --injector uinput)"};
    XCloseDisplay(display);
    return error;
  }
  return std::unique_ptr<XTestInjector>(new XTestInjector(display, DefaultScreen(display)));
}

XTestInjector::~XTestInjector() {
  XCloseDisplay(display_);
}

VoidResult XTestInjector::move_to(int x_px, int y_px) {
  XTestFakeMotionEvent(display_, screen_, x_px, y_px, CurrentTime);
  XFlush(display_);
  return {};
}

VoidResult XTestInjector::set_button(MouseButton button, ButtonState state) {
  XTestFakeButtonEvent(display_, x_button(button), state == ButtonState::Down ? True : False,
                       CurrentTime);
  XFlush(display_);
  return {};
}

}  // namespace tiltaim
