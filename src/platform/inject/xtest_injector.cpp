/*
 * Injects pointer input through an X connection that the object owns from open() until its
 * destructor. open() hands out an object only once the server has answered that it has XTEST, so
 * the two input calls do not check again. Those calls queue requests in Xlib's buffer and flush it
 * before returning.
 */
#include "platform/inject/xtest_injector.h"

#include "platform/inject/button_transitions.h"

// Xlib last: its macros (None, Bool, Status...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tiltaim {
namespace {

// X numbers the middle button 2 and the right one 3.
unsigned x_button(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return 1;
    case MouseButton::Middle:
      return 2;
    case MouseButton::Right:
      return 3;
  }
  return 1;
}

}  // namespace

std::unique_ptr<XTestInjector> XTestInjector::open(const std::string& display_name,
                                                   std::string& error) {
  // A null name makes Xlib read DISPLAY; XDisplayName below resolves it the same way, so the
  // message shows the name that was tried.
  const char* name = display_name.empty() ? nullptr : display_name.c_str();
  ::Display* display = XOpenDisplay(name);
  if (!display) {
    const char* shown = XDisplayName(name);
    error = std::string("cannot open X display '") + (shown ? shown : "") +
            "' (is DISPLAY set and the X server running, and may this user connect to it?)";
    return nullptr;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    // DisplayString reads from the open connection, so the text is built before XCloseDisplay.
    error = std::string("the X server of display '") + DisplayString(display) +
            "' has no XTEST extension, which fake input needs (enable it in the server, or use "
            "--injector uinput)";
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<XTestInjector>(new XTestInjector(display, DefaultScreen(display)));
}

XTestInjector::~XTestInjector() {
  XCloseDisplay(display_);
}

void XTestInjector::set_cursor_pos(int x, int y) {
  // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so the
  // event is not delayed.
  XTestFakeMotionEvent(display_, screen_, x, y, CurrentTime);
  XFlush(display_);
}

void XTestInjector::mouse_event(int flags, int, int, int, int) {
  for (const ButtonTransition& t : button_transitions(flags, "xtest"))
    XTestFakeButtonEvent(display_, x_button(t.button),
                         t.action == ButtonAction::Press ? True : False, CurrentTime);
  XFlush(display_);
}

}  // namespace tiltaim
