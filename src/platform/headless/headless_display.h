#pragma once
// Headless display: a fixed resolution chosen at start (the desktop's `--display WxH`).
// Supports: resolution read; the full-screen mode, which is the attached window's when there is
// one (so the desktop's menus switch the real window) and else kept as state. Does not: read
// the real screen's resolution.

#include "core/display.h"
#include "core/window.h"

namespace tiltaim {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(Resolution resolution = {1920, 1080}) : resolution_(resolution) {}
  Resolution current_resolution() const override { return resolution_; }
  bool full_screen() const override { return window_ ? window_->full_screen() : full_screen_; }
  void set_full_screen(bool full_screen) override {
    if (window_)
      window_->set_full_screen(full_screen ? FullScreen::On : FullScreen::Off);
    else
      full_screen_ = full_screen;
  }

  // NOTE: the window must outlive the display, or be detached (nullptr) first.
  void attach_window(Window* window) { window_ = window; }

 private:
  Resolution resolution_;
  bool full_screen_ = false;
  Window* window_ = nullptr;
};

}  // namespace tiltaim
