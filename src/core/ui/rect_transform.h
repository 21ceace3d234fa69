#pragma once
// The rectangle of a widget, placed relative to its parent's rectangle the way game-engine user
// interfaces do it:
// - the anchors pick two points of the parent's rectangle, as fractions of it ((0, 0) its
//   bottom-left corner, (1, 1) its top-right corner); equal anchors pin the widget to one point,
//   different anchors stretch it with the parent;
// - the size is the span between the anchors plus size_delta (pixels);
// - the pivot is a point of the widget's own rectangle, as fractions of it; anchored_position is
//   the offset in pixels from the anchors' reference point (the pivot's fraction of the way from
//   the lower to the upper anchor) to the pivot.
// The parent rectangle is that of the nearest ancestor with a RectTransform; ancestors without one
// are passed through. The chain ends at the nearest object with a Canvas (its rectangle is the
// canvas's); without a Canvas above it, a widget is placed in an empty rectangle at the origin.
//
// Supported: anchors, pivot, anchored position, size delta, the local scale of the widget and its
// ancestors (around each pivot) for screen rectangles. Not supported: rotation, and the scale of
// objects without a RectTransform.

#include "core/component.h"
#include "core/ui/rect.h"

namespace tiltaim {

class RectTransform : public Component {
  TILTAIM_COMPONENT(RectTransform)
 public:
  Vec2 anchor_min{0.5f, 0.5f};      // fractions of the parent rectangle
  Vec2 anchor_max{0.5f, 0.5f};      // fractions of the parent rectangle
  Vec2 pivot{0.5f, 0.5f};           // fractions of this rectangle
  Vec2 anchored_position{};         // pixels, from the anchors' reference point to the pivot
  Vec2 size_delta{100.0f, 100.0f};  // pixels added to the span between the anchors

  // This rectangle when the parent's rectangle is `parent` (any frame; the result is in the same
  // frame). Local scales play no part.
  Rect rect_in(const Rect& parent) const;
  // This rectangle in canvas pixels, without local scales: the frame of layout.
  Rect rect_in_canvas() const;
  // The parent rectangle this one is placed in, in canvas pixels without local scales.
  Rect parent_rect_in_canvas() const;
  // Width and height in pixels, without local scales.
  Vec2 size() const { return rect_in_canvas().size; }
  // Where the rectangle shows: canvas pixels with the local scales of this widget and its
  // ancestors applied around their pivots. A negative scale mirrors; the size stays positive.
  Rect screen_rect() const;

  // Sets size_delta so that the size becomes `size_px` with the current anchors and parent.
  void set_size_with_current_anchors(Vec2 size_px);
};

}  // namespace tiltaim
