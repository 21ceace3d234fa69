#pragma once
// The root of a widget tree. Its rectangle runs from (0, 0) to size_px, and every RectTransform
// below it is placed relative to it. A Canvas below another Canvas starts a tree of its own: it
// does not follow the outer one's rectangle. The Canvas object's own local scale is not applied.

#include "core/component.h"
#include "core/ui/rect.h"

namespace tiltaim {

class Canvas : public Component {
  TILTAIM_COMPONENT(Canvas)
 public:
  // Pixels; a window backend sets it to the window's drawable size every frame.
  Vec2 size_px{1920.0f, 1080.0f};

  Rect rect() const { return {{0.0f, 0.0f}, size_px}; }
};

}  // namespace tiltaim
