#include "platform/inject/xtest_injector.h"

#include <algorithm>
#include <string_view>

// Xlib last: its macros (None, Bool, Status...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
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
  injector->watch_raw_motion();
  XFlush(display);
  return injector;
}

void XTestInjector::watch_raw_motion() {
  int opcode = 0, event_base = 0, error_base = 0;
  if (!XQueryExtension(display_, "XInputExtension", &opcode, &event_base, &error_base)) return;
  // 2.1 and later deliver raw events to the root window whoever grabs the pointer.
  int major = 2, minor = 2;
  if (XIQueryVersion(display_, &major, &minor) != Success || major < 2) return;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_HierarchyChanged);
  XIEventMask mask{XIAllDevices, sizeof bits, bits};
  XISelectEvents(display_, RootWindow(display_, screen_), &mask, 1);
  xi_opcode_ = opcode;
  select_device_motion();
}

void XTestInjector::select_device_motion() {
  // Raw motion of every pointing device but the XTEST ones, whose moves (this injector's own
  // among them) are told apart by where they leave the pointer instead; so the injector's own
  // moves do not wake the frame loop. The server names those after their master: "Virtual core
  // XTEST pointer".
  constexpr std::string_view kXTestPointer = "XTEST pointer";
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  std::vector<XIEventMask> masks;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  for (int i = 0; devices && i < count; ++i) {
    const std::string_view name = devices[i].name ? devices[i].name : "";
    if (devices[i].use == XISlavePointer && !name.ends_with(kXTestPointer))
      masks.push_back({devices[i].deviceid, sizeof bits, bits});
  }
  if (devices) XIFreeDeviceInfo(devices);
  if (!masks.empty())
    XISelectEvents(display_, RootWindow(display_, screen_), masks.data(),
                   static_cast<int>(masks.size()));
}

void XTestInjector::read_events() {
  // Only the events selected in open() arrive on this connection; XPending reads what is there
  // without waiting.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (randr_ && event.type >= randr_event_base_ && event.type <= randr_event_base_ + RRNotify) {
      XRRUpdateConfiguration(&event);
      layout_changed_ = true;
    } else if (event.type == ConfigureNotify) {
      layout_changed_ = true;
    } else if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
               XGetEventData(display_, &event.xcookie)) {
      if (event.xcookie.evtype == XI_RawMotion)
        device_moved_ = true;
      else if (event.xcookie.evtype == XI_HierarchyChanged)
        select_device_motion();  // a mouse plugged in
      XFreeEventData(display_, &event.xcookie);
    }
  }
}

std::optional<XTestInjector::Point> XTestInjector::pointer() {
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned buttons = 0;
  if (!XQueryPointer(display_, RootWindow(display_, screen_), &root, &child, &root_x, &root_y,
                     &window_x, &window_y, &buttons))
    return std::nullopt;  // on another screen of this display
  return Point{root_x, root_y};
}

bool XTestInjector::take_local_motion() {
  read_events();
  bool moved = device_moved_;
  device_moved_ = false;
  // Before this injector's first move there is no place of its own to compare with.
  if (seen_) {
    const std::optional<Point> now = pointer();
    if (now != seen_) moved = true;
    seen_ = now;
  }
  at_landing_ = !moved && seen_ && seen_ == landed_;
  return moved;
}

int XTestInjector::wait_descriptor() const {
  return ConnectionNumber(display_);
}

int XTestInjector::dispatch() {
  read_events();
  return 0;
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
  read_events();
  const bool changed = layout_changed_;
  layout_changed_ = false;
  return changed;
}

XTestInjector::~XTestInjector() {
  XCloseDisplay(display_);
}

VoidResult XTestInjector::move_to(int x_px, int y_px) {
  const Point target{x_px, y_px};
  // A check just found the pointer where this same move left it: moving it again would change
  // nothing, and could undo a move another program makes in between.
  if (at_landing_ && sent_ == target) return {};
  XTestFakeMotionEvent(display_, screen_, x_px, y_px, CurrentTime);
  // The query on the same connection is answered after the move: the server keeps the pointer
  // on its screens, so where it really went is read, not worked out.
  landed_ = seen_ = pointer();
  sent_ = target;
  at_landing_ = false;
  return {};
}

VoidResult XTestInjector::set_button(MouseButton button, ButtonState state) {
  XTestFakeButtonEvent(display_, x_button(button), state == ButtonState::Down ? True : False,
                       CurrentTime);
  XFlush(display_);
  return {};
}

}  // namespace tiltaim
