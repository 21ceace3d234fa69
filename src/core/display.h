#pragma once
// The display the application runs on and its window.

namespace tiltaim {

struct Resolution {
  int width_px = 0;
  int height_px = 0;
};

// A window's top-left corner on the screen, in screen pixels.
struct WindowPosition {
  int x = 0;
  int y = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // The desktop's current resolution (not the window's), in pixels.
  virtual Resolution current_resolution() const = 0;
  virtual bool full_screen() const = 0;
  virtual void set_full_screen(bool full_screen) = 0;
};

}  // namespace tiltaim
