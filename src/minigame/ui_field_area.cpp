/*
 * Converts a canvas rectangle into the camera's share of the window, at the start and again in
 * each late update.
 */
#include "minigame/ui_field_area.h"

#include "core/render/camera.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {

void UIFieldArea::on_start() {
  Apply();
}

void UIFieldArea::on_late_update() {
  Apply();
}

void UIFieldArea::Apply() {
  const RectTransform* area = _area.get();
  const Canvas* canvas = _canvas.get();
  Camera* camera = _camera.get();
  if (!area || !canvas || !camera) return;
  const Vec2 window = camera->viewport();
  // Dividing by a zero size would give infinities or NaN; the camera keeps its last rectangle
  // instead.
  if (window.x <= 0.0f || window.y <= 0.0f) return;
  const WindowRect part = CanvasTransform::of(*canvas).to_window(area->rect_in_canvas());
  // Fractions of the window: x = 480 in a window 1920 wide gives 0.25.
  camera->rect = {part.x / window.x, part.y / window.y, part.w / window.x, part.h / window.y};
}

}  // namespace tiltaim
