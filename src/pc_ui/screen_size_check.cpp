/*
 * Requests full screen at start and windowed mode at destruction, whatever mode was in use before;
 * without a display, neither does anything.
 */
#include "pc_ui/screen_size_check.h"

#include "core/display.h"
#include "core/platform.h"

namespace tiltaim {

void ScreenSizeCheck::on_start() {
  if (Display* display = platform().display) display->set_full_screen(true);
}

void ScreenSizeCheck::on_destroy() {
  if (Display* display = platform().display) display->set_full_screen(false);
}

}  // namespace tiltaim
