#pragma once
// The one map between a canvas and the window. Canvas pixels have their origin at the bottom-left
// corner and y up (the frame of every Rect); window pixels have their origin at the top-left
// corner and y down (the frame of pointer positions and of the draw list). Every conversion
// between the two goes through here.

#include "core/ui/rect.h"

namespace tiltaim {

class Canvas;

// A rectangle in window pixels: top-left corner and size, y down.
struct WindowRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom();
  }
  friend constexpr bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The overlap of two rectangles; empty (zero size, at a's corner when they do not meet).
WindowRect intersect(const WindowRect& a, const WindowRect& b);

struct CanvasTransform {
  float scale = 1.0f;             // window pixels per canvas pixel
  float window_height_px = 0.0f;  // the canvas's height on the window, window pixels

  static CanvasTransform of(const Canvas& canvas);

  constexpr Vec2 to_window(Vec2 canvas_px) const {
    return {canvas_px.x * scale, window_height_px - canvas_px.y * scale};
  }
  constexpr Vec2 to_canvas(Vec2 window_px) const {
    return {window_px.x / scale, (window_height_px - window_px.y) / scale};
  }
  constexpr WindowRect to_window(const Rect& canvas_rect) const {
    const Vec2 top_left = to_window(Vec2{canvas_rect.min.x, canvas_rect.y_max()});
    return {top_left.x, top_left.y, canvas_rect.size.x * scale, canvas_rect.size.y * scale};
  }
  constexpr Rect to_canvas(const WindowRect& window_rect) const {
    const Vec2 bottom_left = to_canvas(Vec2{window_rect.x, window_rect.bottom()});
    return {bottom_left, {window_rect.w / scale, window_rect.h / scale}};
  }
};

}  // namespace tiltaim
