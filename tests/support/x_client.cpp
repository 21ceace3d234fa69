/*
 * Talks to the X server over its own Xlib connection, to query the pointer, define monitors and
 * receive window events. A failed open leaves display_ null, and the other methods hand it
 * straight to Xlib, so a caller checks connected() first. map_window selects the button events
 * that later next_event calls return, so it comes before any wait for a press or release.
 */
#include "support/x_client.h"

#include <X11/extensions/Xrandr.h>

#include <poll.h>

#include <chrono>

namespace tiltaim {

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

PointerAt XClient::pointer() const {
  ::Window root, child;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &win_x,
                &win_y, &mask);
  return {root_x, root_y};
}

PointerAt XClient::pointer_once_at(PointerAt expected, double timeout_s) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  PointerAt seen = pointer();
  // One query is made before the clock is checked, so even a zero timeout returns a real position.
  while (!(seen == expected) && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 1);
    seen = pointer();
  }
  return seen;
}

bool XClient::set_monitor(const char* name, int x_px, int y_px, int width_px, int height_px,
                          bool primary) {
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, 0);
  if (!monitor) return false;
  monitor->name = XInternAtom(display_, name, False);
  monitor->primary = primary ? True : False;
  monitor->automatic = False;
  monitor->x = x_px;
  monitor->y = y_px;
  monitor->width = width_px;
  monitor->height = height_px;
  monitor->mwidth = width_px / 4;  // millimetres; any plausible value
  monitor->mheight = height_px / 4;
  XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
  XRRFreeMonitors(monitor);
  // Xlib only queues the request above; XSync sends it and waits until the server has processed
  // it, so other connections see the monitor from here on.
  XSync(display_, False);
  return true;
}

bool XClient::map_window(int width_px, int height_px) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  // Keeps a window manager from moving, framing or delaying the window, so it stays at the origin.
  attributes.override_redirect = True;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width_px, height_px, 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWEventMask | CWOverrideRedirect, &attributes);
  XSelectInput(display_, window_, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  XMapWindow(display_, window_);
  XFlush(display_);
  XEvent event;
  return next_event(event, MapNotify);
}

bool XClient::next_event(XEvent& out, int type, double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    // Empty Xlib's queue before polling: an event already read from the socket would no longer
    // make the descriptor readable, and the poll would sleep past it.
    while (XPending(display_) > 0) {
      XNextEvent(display_, &out);
      if (out.type == type) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Checked after the queue is drained, so a timeout of 0 still finds events that have already
    // arrived.
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
}

}  // namespace tiltaim
