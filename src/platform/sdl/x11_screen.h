#pragma once
// What a window needs to know of the X server before it opens, read on one short connection of
// its own (no GL loaded, no window made): the desktop's Xft.dpi, the physical size of the monitor
// a centred window opens on, the work area a window manager leaves free of its panels, and
// whether a GL client here could draw on a GPU at all.

#include <optional>

#include "core/display.h"

namespace tiltaim {

// A rectangle of the X screen, pixels.
struct ScreenRect {
  int x = 0, y = 0, width_px = 0, height_px = 0;
};

struct X11Screen {
  std::optional<float> resource_dpi;  // Xft.dpi, when the desktop sets it
  // Pixels per inch of the primary monitor (else the first lit one) from its size in
  // millimetres as RandR reports it, else from the screen's; none when neither is believable.
  std::optional<float> monitor_dpi;
  Resolution screen;                    // the whole X screen (every monitor), pixels
  std::optional<ScreenRect> work_area;  // _NET_WORKAREA of the current desktop, when set
  bool window_manager = false;          // an EWMH window manager runs (it decorates windows)
  // The server offers direct rendering to this client (DRI3, DRI2 or NVIDIA's GLX) over a local
  // socket: without it, Mesa draws GL with its software rasteriser whatever the machine has.
  bool direct_rendering = false;
};

// The X server DISPLAY names; none when it cannot be reached.
std::optional<X11Screen> read_x11_screen();

}  // namespace tiltaim
