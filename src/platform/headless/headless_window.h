#pragma once
// A window that is not shown: a fixed drawable size at 160 dpi, so that headless runs lay out
// their widgets and take scripted touches (window pixels) as a real window of that size would.
// Supports: size, the full-screen flag and the title kept as state. Does not: show anything,
// receive input (scripts feed the input model), close requests, screenshots.

#include <string>

#include "core/window.h"

namespace tiltaim {

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(Resolution size) : size_(size) {}

  Resolution size_px() const override { return size_; }
  float dpi_scale() const override { return 1.0f; }
  bool full_screen() const override { return full_screen_; }
  void set_full_screen(FullScreen mode) override { full_screen_ = mode == FullScreen::On; }
  bool close_requested() const override { return false; }
  bool has_focus() const override { return true; }
  void set_title(std::string_view title) override { title_ = std::string(title); }
  VoidResult save_screenshot(const std::string&) override {
    return Error{
        "there is no window to take a picture of: run without --headless (where there is no "
        "screen, under Xvfb or with SDL_VIDEODRIVER=offscreen)"};
  }

  const std::string& title() const { return title_; }

 private:
  Resolution size_;
  bool full_screen_ = false;
  std::string title_;
};

}  // namespace tiltaim
