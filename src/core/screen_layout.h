#pragma once
// The monitors of the desktop in the pixel space the mouse injector moves in, installed as
// `platform().screen_layout`. The injector backends that can tell provide it (the X screen and
// its RandR outputs, the Windows monitors, the display a uinput pointer spans); a fixed layout
// stands in for `--display` and for backends that cannot tell.

#include <vector>

#include "core/result.h"

namespace tiltaim {

// One monitor: its place and size in the injector's pixels (origin top-left of the whole
// desktop, y growing downwards).
struct Monitor {
  int x_px = 0;
  int y_px = 0;
  int width_px = 0;
  int height_px = 0;
  bool primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

class ScreenLayout {
 public:
  virtual ~ScreenLayout() = default;

  // Every active monitor in the system's order, exactly one of them primary. An error says why
  // the system could not tell.
  virtual Result<std::vector<Monitor>> monitors() = 0;

  // True once after the system reported a change of resolution or of the monitors'
  // arrangement since the previous call. Called once per frame: cheap, never blocks.
  virtual bool layout_changed() = 0;
};

// A layout that never changes: one primary monitor of `width_px` x `height_px` at the origin.
class FixedScreenLayout final : public ScreenLayout {
 public:
  FixedScreenLayout(int width_px, int height_px) : monitor_{0, 0, width_px, height_px, true} {}
  Result<std::vector<Monitor>> monitors() override { return std::vector<Monitor>{monitor_}; }
  bool layout_changed() override { return false; }

 private:
  Monitor monitor_;
};

}  // namespace tiltaim
