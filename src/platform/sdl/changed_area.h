#pragma once
// Where the picture of one draw list differs from the picture of another: the few rectangles
// a window drawn in software redraws and sends to the display instead of the whole picture (a
// tutorial hint that pulses changes a few thousand of a window's million pixels).
//
// Each painting command may touch only the whole pixels of its box (a rectangle's or image's
// rectangle, a text line's measured box, a triangle list's bounds; a pixel of margin for
// rounding and smoothing) within the clip in force. The two lists' runs of equal commands with
// equal clipped boxes at their start and at their end paint the same pixels; every pixel the
// commands between may touch is changed (when both lists hold as many commands between, only
// the pixels of the pairs that differ). So outside the rectangles returned both lists paint
// exactly the same commands onto each pixel, in the same order.

#include <vector>

#include "core/display.h"
#include "core/ui/draw_list.h"

namespace tiltaim {

class TextMeasurer;

// A rectangle of whole pixels of the window.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  long area() const { return static_cast<long>(w) * h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Near rectangles are merged (redrawing a gap between two costs less than drawing the commands
// twice), and more than this many become their bounding rectangle.
inline constexpr size_t kMaxChangedAreas = 4;

// The rectangles (within `window`, at most kMaxChangedAreas, not overlapping each other's
// margin) outside which `before` and `after` paint the same; none when they paint the same.
// `text` measures text lines as the window draws them.
std::vector<PixelRect> changed_areas(const DrawList& before, const DrawList& after,
                                     const TextMeasurer& text, Resolution window);

}  // namespace tiltaim
