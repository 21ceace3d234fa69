/*
 * Reads the ratio afresh on each update, so no change notification is needed.
 */
#include "aim/ui_screen_ratio_preview.h"

#include <algorithm>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {

// The tighter side decides: 16:9 in 400 x 300 takes min(25, 33.3), giving 400 x 225.
Vec2 UIScreenRatioPreview::fit(Vec2 ratio, Vec2 box) {
  const float scale = std::min(box.x / ratio.x, box.y / ratio.y);
  return ratio * scale;
}

void UIScreenRatioPreview::on_update() {
  if (auto* rect = game_object().get_component<RectTransform>())
    rect->set_size_with_current_anchors(fit(GyroToMouseConvertor::ScreenRatio(), box_px));
}

}  // namespace tiltaim
