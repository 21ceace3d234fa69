#include "platform/inject/xtest_injector.h"

#include <algorithm>

// Xlib last: its macros (None, Bool, Status...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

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
  std::unique_ptr<XTestInjector> injector(new XTestInjector(display, DefaultScreen(display)));
  const Window root = RootWindow(display, injector->screen_);
  int randr_error_base = 0, randr_major = 0, randr_minor = 0;
  injector->randr_ = XRRQueryExtension(display, &injector->randr_event_base_, &randr_error_base) &&
                     XRRQueryVersion(display, &randr_major, &randr_minor) &&
                     (randr_major > 1 || (randr_major == 1 && randr_minor >= 5));
  if (injector->randr_)
    XRRSelectInput(display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  XSelectInput(display, root, StructureNotifyMask);
  XFlush(display);
  return injector;
}

Result<std::vector<Monitor>> XTestInjector::monitors() {
  const Monitor whole{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_),
                      true};
  if (!randr_) return std::vector<Monitor>{whole};
  int count = 0;
  XRRMonitorInfo* list = XRRGetMonitors(display_, RootWindow(display_, screen_), True, &count);
  std::vector<Monitor> out;
  for (int i = 0; list && i < count; ++i)
    if (list[i].width > 0 && list[i].height > 0)
      out.push_back({list[i].x, list[i].y, list[i].width, list[i].height, list[i].primary != 0});
  if (list) XRRFreeMonitors(list);
  if (out.empty()) return std::vector<Monitor>{whole};
  // No monitor marked primary: the one at the screen's origin, else the first, as X clients do.
  if (std::none_of(out.begin(), out.end(), [](const Monitor& m) { return m.primary; })) {
    const auto origin = std::find_if(out.begin(), out.end(),
                                     [](const Monitor& m) { return m.x_px == 0 && m.y_px == 0; });
    (origin != out.end() ? *origin : out.front()).primary = true;
  }
  return out;
}

bool XTestInjector::layout_changed() {
  bool changed = false;
  // Only the events selected above arrive on this connection; XPending reads what is there
  // without waiting.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (randr_ && event.type >= randr_event_base_ && event.type <= randr_event_base_ + RRNotify) {
      XRRUpdateConfiguration(&event);
      changed = true;
    } else if (event.type == ConfigureNotify) {
      changed = true;
    }
  }
  return changed;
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
