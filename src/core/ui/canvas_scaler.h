#pragma once
// Scaling a layout made for one reference resolution to the window: the canvas is given the
// window's size divided by a scale factor, so anchored layouts follow the window's size and
// orientation while sizes in canvas pixels keep their proportions.
//
// A CanvasScaler on a Canvas's object chooses that canvas's scaling; canvases without one use
// the role's scaling from the theme. apply_canvas_sizes sets every canvas before a frame.

#include "core/component.h"
#include "core/display.h"
#include "core/vector.h"

namespace tiltaim {

class Runtime;

enum class ScaleMatch {
  Width,   // the canvas is reference_px.x wide; its height follows the window's shape
  Height,  // the canvas is reference_px.y high; its width follows the window's shape
  // Whichever of the two keeps the whole reference rectangle inside the canvas (width on a
  // window taller than the reference's shape, height on a wider one): nothing made for the
  // reference is cut off or squeezed, whatever the window's shape.
  Expand
};

struct CanvasScaling {
  Vec2 reference_px{1920.0f, 1080.0f};  // canvas pixels the layout is made for
  ScaleMatch match = ScaleMatch::Expand;

  // Window pixels per canvas pixel for a window `window_px` big; 1 for an empty window or
  // reference.
  float scale_for(Vec2 window_px) const;
};

class CanvasScaler : public Component {
  TILTAIM_COMPONENT(CanvasScaler)
 public:
  CanvasScaling scaling;
};

// Gives every canvas of the runtime (active or not) the size and pixel scale for a window of
// `window` pixels: its own CanvasScaler's, or else `fallback`.
void apply_canvas_sizes(const Runtime& runtime, Resolution window, const CanvasScaling& fallback);

}  // namespace tiltaim
