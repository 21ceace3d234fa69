#pragma once
// The X11 injector (`--injector xtest`): fake input through the X server's XTEST extension.
// Supports: absolute moves in root-window pixels of the default screen (the server keeps the
// pointer on the screen, so out-of-display coordinates end at the edge); presses and releases
// of the left, right and middle buttons (X buttons 1, 3 and 2). Every call is flushed to the
// server before it returns. It also tells the screen layout: RandR's active monitors with their
// places in the X screen and the primary one (the whole X screen without RandR 1.5), and a
// change of it (RandR's notifications, or a new configuration of the root window).
// Does not support: the wheel; the pointer of native Wayland applications (use uinput there);
// surviving the loss of the X connection (Xlib ends the process then, as it does for every X
// client).

#include <memory>
#include <string>

#include "core/mouse_injector.h"
#include "core/result.h"
#include "core/screen_layout.h"

struct _XDisplay;  // Xlib's Display, kept out of this header (its name clashes with ours)

namespace tiltaim {

class XTestInjector final : public MouseInjector, public ScreenLayout {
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

 private:
  XTestInjector(_XDisplay* display, int screen) : display_(display), screen_(screen) {}

  _XDisplay* display_;
  int screen_;
  bool randr_ = false;  // the server has RandR 1.3 or later (outputs and the primary one)
  int randr_event_base_ = 0;
};

}  // namespace tiltaim
