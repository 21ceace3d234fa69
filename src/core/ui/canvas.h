#pragma once
// The root of a widget tree. Its rectangle runs from (0, 0) to size_px, and every RectTransform
// below it is placed relative to it. A Canvas below another Canvas starts a tree of its own: it
// does not follow the outer one's rectangle. The Canvas object's own local scale is not applied.
//
// A canvas covers the whole window: with a window, size_px and pixel_scale are set before every
// frame (see canvas_scaler.h), so a layout made for one reference resolution follows the
// window's size and orientation.

#include "core/component.h"
#include "core/ui/rect.h"

namespace tiltaim {

class Canvas : public Component {
  TILTAIM_COMPONENT(Canvas)
 public:
  const Canvas* as_canvas() const final { return this; }

  // Canvas pixels (the units of every rectangle below it).
  Vec2 size_px{1920.0f, 1080.0f};
  // Window pixels per canvas pixel.
  float pixel_scale = 1.0f;
  // Canvases draw in ascending order (a higher one draws on top and takes touches first);
  // equal orders keep the order of the scene tree.
  int sort_order = 0;

  Rect rect() const { return {{0.0f, 0.0f}, size_px}; }
};

}  // namespace tiltaim
