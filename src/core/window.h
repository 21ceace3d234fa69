#pragma once
// The application's window, beside the Display (which is the desktop's screen, not the window).
// A window backend installs it as `platform().window`; without one (headless) it is nullptr, or
// a headless window of a fixed size so that widgets are laid out and take scripted touches the
// same way.

#include <string>
#include <string_view>

#include "core/build_role.h"
#include "core/display.h"
#include "core/result.h"

namespace tiltaim {

enum class FullScreen { Off, On };

class Window {
 public:
  virtual ~Window() = default;

  // The drawable area in physical pixels: what the renderer draws into and what pointer
  // positions are measured in (origin top-left, y downwards). On a high-density screen this is
  // larger than the window's size in the system's logical units.
  virtual Resolution size_px() const = 0;
  // Physical dots per inch divided by 160: 1 on a 160 dpi screen, about 0.6 on a 96 dpi desktop
  // monitor, 2.5 and more on a phone. Touch targets are sized with it.
  virtual float dpi_scale() const = 0;

  virtual bool full_screen() const = 0;
  // Leaving full screen brings back the windowed size and position the window had before.
  virtual void set_full_screen(FullScreen mode) = 0;

  // The user asked to close the window (its close button, the system's quit request).
  virtual bool close_requested() const = 0;
  virtual bool has_focus() const = 0;
  virtual void set_title(std::string_view title) = 0;

  // Writes what the window shows now (the last frame drawn, from the renderer's own pixels) to
  // a PNG file. The error says why there is no picture (no window to take one of, a file that
  // cannot be written).
  virtual VoidResult save_screenshot(const std::string& png_path) = 0;
};

// The window size a role starts with, pixels: the phone portrait, the desktop landscape.
constexpr Resolution default_window_size(BuildRole role) {
  return role == BuildRole::Phone ? Resolution{540, 960} : Resolution{1280, 720};
}

}  // namespace tiltaim
