/*
 * Sizes every canvas of the runtime to the window, dividing the window's pixels by a factor taken
 * from the canvas's own scaling or the fallback.
 */
#include "core/ui/canvas_scaler.h"

#include <algorithm>

#include "core/runtime.h"
#include "core/ui/canvas.h"

namespace tiltaim {

float CanvasScaling::scale_for(Vec2 window_px) const {
  // Returning 1 keeps the caller's division of the window size away from a zero scale.
  if (window_px.x <= 0.0f || window_px.y <= 0.0f || reference_px.x <= 0.0f ||
      reference_px.y <= 0.0f)
    return 1.0f;
  const float by_width = window_px.x / reference_px.x;
  const float by_height = window_px.y / reference_px.y;
  switch (match) {
    case ScaleMatch::Width:
      return by_width;
    case ScaleMatch::Height:
      return by_height;
    case ScaleMatch::Expand:
      break;
  }
  // Expand: a 960 by 1080 window on a 1920 by 1080 reference gives min(0.5, 1) = 0.5, so the
  // canvas is 1920 by 2160.
  return std::min(by_width, by_height);
}

void apply_canvas_sizes(const Runtime& runtime, Resolution window, const CanvasScaling& fallback) {
  const Vec2 window_px{static_cast<float>(window.width_px), static_cast<float>(window.height_px)};
  std::vector<Canvas*> canvases;
  for (const auto& root : runtime.roots())
    root->get_components_in_children(canvases, IncludeInactive::Yes);
  for (Canvas* canvas : canvases) {
    const CanvasScaler* own = canvas->game_object().get_component<CanvasScaler>();
    const float scale = (own ? own->scaling : fallback).scale_for(window_px);
    canvas->pixel_scale = scale;
    canvas->size_px = window_px / scale;
  }
}

}  // namespace tiltaim
