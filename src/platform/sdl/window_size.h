#pragma once
// The size a window opens at on the user's screen. Sizes are asked for in pixels at 96 dpi (a
// role's default, --window); on a high-density screen whose system leaves the scaling to each
// program (X11: the desktop's scale is the Xft.dpi resource), the window is made larger by the
// desktop's scale, in steps of a half as desktops offer it (1.5 at 144 dpi, 2 at 192 dpi); then
// a window that would not fit the usable part of the screen (a tall phone window on a laptop)
// is made smaller, keeping its shape.

#include <optional>
#include <string_view>

#include "core/display.h"

namespace tiltaim {

// The desktop's scale for a resource DPI: 1 below 144 dpi, else dpi / 96 rounded down to a half.
float desktop_scale_for_dpi(float dpi);

// `wanted`: pixels at 96 dpi. `scale`: desktop_scale_for_dpi, or 1 where the system scales
// windows itself. `usable`: the screen's part free of panels, pixels; empty: no limit.
Resolution fit_window_size(Resolution wanted, float scale, Resolution usable);

// Xft.dpi from an X server's resource string (XResourceManagerString: "name:\tvalue" lines);
// none when absent or not a positive number.
std::optional<float> xft_dpi(std::string_view resources);

}  // namespace tiltaim
