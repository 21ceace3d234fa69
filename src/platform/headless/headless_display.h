#pragma once
// Headless display: a fixed resolution chosen at start (the desktop's `--display WxH`), no
// window. Supports: resolution read, full-screen flag kept as state. Does not: show anything.

#include "core/display.h"

namespace tiltaim {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(Resolution resolution = {1920, 1080}) : resolution_(resolution) {}
  Resolution current_resolution() const override { return resolution_; }
  bool full_screen() const override { return full_screen_; }
  void set_full_screen(bool full_screen) override { full_screen_ = full_screen; }

 private:
  Resolution resolution_;
  bool full_screen_ = false;
};

}  // namespace tiltaim
