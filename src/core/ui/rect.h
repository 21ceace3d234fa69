#pragma once
// Rectangles of the widget model. Unless a name says otherwise they are in canvas pixels: x to the
// right, y up, origin at the bottom-left corner of the canvas (a drawing backend with y down flips
// them when it draws).

#include "core/vector.h"

namespace tiltaim {

struct Rect {
  Vec2 min;   // bottom-left corner, pixels
  Vec2 size;  // width and height, pixels

  constexpr float x_max() const { return min.x + size.x; }
  constexpr float y_max() const { return min.y + size.y; }
  constexpr Vec2 centre() const { return {min.x + size.x * 0.5f, min.y + size.y * 0.5f}; }
  // Edges included, so a point on the border of two touching rectangles hits both.
  constexpr bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= x_max() && p.y >= min.y && p.y <= y_max();
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Component-wise product, for fractions of a size and per-axis scales.
constexpr Vec2 multiply_each(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

}  // namespace tiltaim
