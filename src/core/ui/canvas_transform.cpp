/*
 * Clips window rectangles against each other and builds a canvas's map to the window from its
 * scale and size.
 */
#include "core/ui/canvas_transform.h"

#include <algorithm>

#include "core/ui/canvas.h"

namespace tiltaim {

WindowRect intersect(const WindowRect& a, const WindowRect& b) {
  const float x = std::max(a.x, b.x);
  const float y = std::max(a.y, b.y);
  const float r = std::min(a.right(), b.right());
  const float bottom = std::min(a.bottom(), b.bottom());
  // Rectangles that only share an edge count as not meeting.
  if (r <= x || bottom <= y) return {a.x, a.y, 0.0f, 0.0f};
  return {x, y, r - x, bottom - y};
}

CanvasTransform CanvasTransform::of(const Canvas& canvas) {
  return {canvas.pixel_scale, canvas.size_px.y * canvas.pixel_scale};
}

}  // namespace tiltaim
