#pragma once
// The size a window opens at on the user's screen. Sizes are asked for in pixels at 96 dpi (a
// role's default, --window); on a high-density screen whose system leaves the scaling to each
// program (X11: the desktop's scale is the Xft.dpi resource; where the desktop sets none, the
// monitor's own density from its size in millimetres), the window is made larger by that scale,
// in steps of a half as desktops offer it (1.5 at 144 dpi, 2 at 192 dpi); then a window that
// would not fit the usable part of the screen (a tall phone window on a laptop) is made
// smaller, keeping its shape. The usable part is the window manager's work area less a title
// bar, else the screen less a margin, so the window's frame stays on the screen too.

#include <optional>
#include <string_view>

#include "core/display.h"

namespace tiltaim {

// The desktop's scale for a resource DPI: 1 below 144 dpi, else dpi / 96 rounded down to a half.
float desktop_scale_for_dpi(float dpi);

// `wanted`: pixels at 96 dpi. `scale`: desktop_scale_for_dpi, or 1 where the system scales
// windows itself. `usable`: the screen's part free of panels, pixels; empty: no limit.
Resolution fit_window_size(Resolution wanted, float scale, Resolution usable);

// The scale for the desktop's Xft.dpi when it sets one, else for the monitor's density, else 1.
float desktop_scale(std::optional<float> resource_dpi, std::optional<float> monitor_dpi);

// Pixels per inch of `pixels` shown over `width_mm` x `height_mm` (along the diagonal); none for
// sizes no monitor has: 0 mm, a shape unlike the picture's, or a density outside 48..600 dpi
// (TVs and projectors report an aspect ratio, 16 x 9 mm, as their size).
std::optional<float> dpi_of(Resolution pixels, int width_mm, int height_mm);

// Room for a window manager's title bar and borders, and the margin kept from the screen's
// edges where no work area is known, in pixels at 96 dpi.
inline constexpr int kTitleBarAllowance_px = 40;
inline constexpr int kScreenMargin_px = 64;

// The part of the screen a window (its frame included) may take: `work_area` less a title bar
// when a window manager decorates windows, else the `screen` less kScreenMargin_px each way;
// sizes scaled by `scale`.
Resolution usable_area(Resolution screen, std::optional<Resolution> work_area, bool decorated,
                       float scale);

// Xft.dpi from an X server's resource string (XResourceManagerString: "name:\tvalue" lines);
// none when absent or not a positive number.
std::optional<float> xft_dpi(std::string_view resources);

}  // namespace tiltaim
