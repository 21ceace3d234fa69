#pragma once
// A filled triangle as the rows of whole pixels it covers.
//
// A pixel is covered when its centre lies inside the triangle; a centre exactly on an edge
// belongs to the triangle on that edge's right (x) or lower (y) side. Triangles that share an
// edge therefore cover every pixel along it exactly once: no gap between a face's two halves or
// between neighbouring faces, and no pixel drawn twice.

#include <algorithm>
#include <cmath>

#include "core/vector.h"

namespace tiltaim {

// Calls row(y, first_x, end_x) for each row of whole pixels of the triangle (a, b, c) (pixels,
// either winding) inside the box [left, right) x [top, bottom), top to bottom; end_x is past
// the last pixel and always above first_x. A triangle with no area, or with a corner at
// infinity or not a number, covers nothing.
template <typename Row>
void for_each_triangle_row(Vec2 a, Vec2 b, Vec2 c, int left, int top, int right, int bottom,
                           Row&& row) {
  if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
        std::isfinite(c.x) && std::isfinite(c.y)))
    return;
  // Top to bottom (a, b, c), ties left to right, so both triangles beside an edge order its
  // ends the same way and find the same crossings to the last bit.
  const auto above = [](Vec2 p, Vec2 q) { return p.y < q.y || (p.y == q.y && p.x < q.x); };
  if (above(b, a)) std::swap(a, b);
  if (above(c, b)) std::swap(b, c);
  if (above(b, a)) std::swap(a, b);
  if (!(a.y < c.y)) return;
  // Whole pixels only after clamping: far-off corners must not overflow the conversion, and a
  // crossing that overflowed to no number at all counts as the low end (an empty row).
  const auto whole = [](float v, int low, int high) {
    if (!(v > static_cast<float>(low))) return low;
    if (!(v < static_cast<float>(high))) return high;
    // ceil without a library call: truncation is ceil below zero and floor above it.
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<float>(truncated) < v ? 1 : 0);
  };
  // Each edge's crossing at a height, from its upper end: the same arithmetic on the same ends
  // in every triangle beside it.
  struct Edge {
    Vec2 from;
    float dx_per_dy;
    float x(float y) const { return from.x + (y - from.y) * dx_per_dy; }
  };
  const auto edge = [](Vec2 from, Vec2 to) {
    return Edge{from, to.y > from.y ? (to.x - from.x) / (to.y - from.y) : 0.0f};
  };
  const Edge long_edge = edge(a, c), upper_edge = edge(a, b), lower_edge = edge(b, c);
  // Rows whose centres (y + 0.5) lie in [a.y, c.y); columns whose centres lie in [left, right).
  const int end_row = whole(c.y - 0.5f, top, bottom);
  for (int y = whole(a.y - 0.5f, top, bottom); y < end_row; ++y) {
    const float centre = static_cast<float>(y) + 0.5f;
    const float long_x = long_edge.x(centre);
    const float short_x = centre < b.y ? upper_edge.x(centre) : lower_edge.x(centre);
    const int first_x = whole(std::min(long_x, short_x) - 0.5f, left, right);
    const int end_x = whole(std::max(long_x, short_x) - 0.5f, left, right);
    if (end_x > first_x) row(y, first_x, end_x);
  }
}

}  // namespace tiltaim
