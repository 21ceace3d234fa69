#include "phone_ui/ui_mouse_show.h"

#include <algorithm>
#include <cmath>

#include "core/game_object.h"
#include "core/ui/rect_transform.h"
#include "link/client_cursor.h"

namespace tiltaim {

void UIMouseShow::on_start() {
  if (game_object().child_count() > 0)
    _cursor = Ref<RectTransform>(game_object().child(0).get_component<RectTransform>());
}

void UIMouseShow::on_update() {
  const RectTransform* own = game_object().get_component<RectTransform>();
  RectTransform* marker = _cursor.get();
  if (!own || !marker) return;
  const ClientCursor* local = ClientCursor::InstanceLocal();
  // A pointer that is not a number (a degenerate orientation) leaves the marker where it was.
  if (local && std::isfinite(local->_currentMousePosPercentX) &&
      std::isfinite(local->_currentMousePosPercentY))
    cursorPos = {std::clamp(local->_currentMousePosPercentX, 0.0f, 1.0f),
                 std::clamp(local->_currentMousePosPercentY, 0.0f, 1.0f)};
  const Vec2 size = own->size();
  // Rectangles have y up: a pointer further down the screen is a more negative offset.
  marker->anchored_position = {cursorPos.x * size.x, cursorPos.y * -size.y};
}

}  // namespace tiltaim
