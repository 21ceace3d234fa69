#pragma once
// Test support: a second X client beside the one under test. It watches where the pointer is and
// owns a window covering the screen that records button presses and releases.

#include <string>

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace tiltaim {

struct PointerAt {
  int x, y;
  friend bool operator==(const PointerAt&, const PointerAt&) = default;
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool connected() const { return display_ != nullptr; }

  // Root-window pixels.
  PointerAt pointer() const;
  // The pointer once it is at `expected`, or where it is after `timeout_s`. The injector's
  // connection is another one, so the server may answer a query before it has read the move.
  PointerAt pointer_once_at(PointerAt expected, double timeout_s = 5.0) const;
  // Maps a window of `width_px` x `height_px` at the origin and waits until the server shows it.
  bool map_window(int width_px, int height_px);
  // The next event of `type` (others are skipped), waiting up to `timeout_s` (0: only what has
  // already arrived).
  bool next_event(XEvent& out, int type, double timeout_s = 5.0);
  // Adds (or replaces, by name) a RandR monitor covering that part of the screen, as a desktop
  // with several monitors has them; true once the server took it.
  bool set_monitor(const char* name, int x_px, int y_px, int width_px, int height_px, bool primary);

 private:
  ::Display* display_;
  ::Window window_ = 0;
};

}  // namespace tiltaim
