#pragma once
// Records what the scene shows this frame: the world's CustomPaint components, then every
// canvas in paint order (see widget_walk.h), each object's graphics in component order (Image,
// Text, CustomPaint), then its children, a Mask's clip around them. A graphic on an object
// without a RectTransform fills its parent's rectangle (see widget_rect). Graphics that are
// disabled, fully transparent or under no rectangle draw nothing.
//
// Canvases must have their size and pixel scale for the window (apply_canvas_sizes) before the
// frame's layout runs, or what is recorded is laid out for another size.

#include "core/ui/draw_list.h"
#include "core/ui/text_measurer.h"

namespace tiltaim {

class Runtime;

// Clears `list` and fills it.
void paint_scene(const Runtime& runtime, DrawList& list,
                 const TextMeasurer& measurer = text_measurer());

}  // namespace tiltaim
