#pragma once
// The X11 injector (`--injector xtest`): fake input through the X server's XTEST extension.
// Supports: absolute moves in root-window pixels of the default screen (the server keeps the
// pointer on the screen, so out-of-display coordinates end at the edge); presses and releases
// of the left, right and middle buttons (X buttons 1, 3 and 2). Every press and release is
// flushed to the server before it returns; every move waits for the server's answer to a query
// of where the pointer went (about 25 us on a local Xvfb). It also tells the screen layout: RandR's
// active monitors with their places in the X screen and the primary one (the whole X screen without
// RandR 1.5), and a change of it (RandR's notifications, or a new configuration of the root
// window). It watches the pointer for moves it did not make (see LocalPointerWatch): XInput2 raw
// motion of any device but the server's XTEST ones (a mouse, a touchpad: the person at the
// computer), and the pointer found away from where its own last move left it (another program's
// XTEST move or warp, such as xdotool's). Its connection's descriptor joins the frame loop's wait,
// so those events are read as they come and an idle desktop still sleeps. Does not support: the
// wheel; the pointer of native Wayland applications (use uinput there); surviving the loss of the X
// connection (Xlib ends the process then, as it does for every X client).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_pointer_watch.h"
#include "core/mouse_injector.h"
#include "core/result.h"
#include "core/screen_layout.h"
#include "core/wait_source.h"

struct _XDisplay;  // Xlib's Display, kept out of this header (its name clashes with ours)

namespace tiltaim {

class XTestInjector final : public MouseInjector,
                            public ScreenLayout,
                            public LocalPointerWatch,
                            public WaitSource {
 public:
  // Opens the X display `display_name` (empty: the DISPLAY environment variable) once, for the
  // life of the injector. Fails when the display cannot be opened or its server lacks XTEST.
  static Result<std::unique_ptr<XTestInjector>> open(const std::string& display_name);
  ~XTestInjector() override;
  XTestInjector(const XTestInjector&) = delete;
  XTestInjector& operator=(const XTestInjector&) = delete;

  VoidResult move_to(int x_px, int y_px) override;
  VoidResult set_button(MouseButton button, ButtonState state) override;

  Result<std::vector<Monitor>> monitors() override;
  bool layout_changed() override;

  // One pointer query (a round trip to the server) besides reading what has arrived. Without
  // XInput 2 only the pointer's place is compared.
  bool take_local_motion() override;

  int wait_descriptor() const override;
  int dispatch() override;

  // Whether the server's XInput 2 raw motion is watched (for tests and the log).
  bool watches_raw_motion() const { return xi_opcode_ >= 0; }

 private:
  struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
  };

  XTestInjector(_XDisplay* display, int screen) : display_(display), screen_(screen) {}
  void watch_raw_motion();
  void select_device_motion();
  // Reads every event that has arrived, without waiting.
  void read_events();
  std::optional<Point> pointer();

  _XDisplay* display_;
  int screen_;
  bool randr_ = false;  // the server has RandR 1.3 or later (outputs and the primary one)
  int randr_event_base_ = 0;
  bool layout_changed_ = false;

  int xi_opcode_ = -1;           // XInput's major opcode; -1 without XInput 2
  bool device_moved_ = false;    // raw motion of a pointing device since the last check
  std::optional<Point> seen_;    // where the pointer was at the last check or move
  std::optional<Point> landed_;  // where this injector's last move left it
  std::optional<Point> sent_;    // the pixel of that move, as asked
  bool at_landing_ = false;      // the last check, since the last move, found it there
};

}  // namespace tiltaim
