/*
 * Scrolls by rewriting the content's anchored y. Drags and the late update both pass an offset
 * through set_offset_px, which clamps it between 0 and max_offset_px. Offsets count from a base y
 * taken on the first set that finds content assigned.
 */
#include "core/ui/scroll_rect.h"

#include <algorithm>

#include "core/game_object.h"

namespace tiltaim {

void ScrollRect::learn_base() {
  // Taken once, because later the anchored y already includes scrolling and would make the
  // scrolled place the new zero.
  if (base_known_ || !content) return;
  base_y_px_ = content->anchored_position.y;
  base_known_ = true;
}

float ScrollRect::offset_px() const {
  if (!content || !base_known_) return 0.0f;
  return content->anchored_position.y - base_y_px_;
}

float ScrollRect::max_offset_px() const {
  RectTransform* c = content.get();
  const RectTransform* viewport = game_object().get_component<RectTransform>();
  if (!c || !viewport) return 0.0f;
  const Rect area = c->rect_in_canvas();
  const Rect view = viewport->rect_in_canvas();
  float lowest = area.min.y;
  const GameObject& o = c->game_object();
  for (size_t i = 0; i < o.child_count(); ++i) {
    const GameObject& child = o.child(i);
    if (!child.active_self() || child.destroy_requested()) continue;
    if (const RectTransform* r = child.get_component<RectTransform>())
      lowest = std::min(lowest, r->rect_in_canvas().min.y);
  }
  // The content's extent below its top edge, less what the viewport shows.
  const float extent = area.y_max() - lowest;
  // An extent of 1000 under a viewport 600 high gives 400; an extent of 500 gives 0.
  return std::max(0.0f, extent - view.size.y);
}

void ScrollRect::set_offset_px(float offset) {
  learn_base();
  RectTransform* c = content.get();
  if (!c) return;
  c->anchored_position.y = base_y_px_ + std::clamp(offset, 0.0f, max_offset_px());
}

void ScrollRect::on_drag(const PointerEventData& event) {
  // The content follows the finger: a drag upwards moves it up.
  set_offset_px(offset_px() + event.delta_canvas_px().y);
}

}  // namespace tiltaim
