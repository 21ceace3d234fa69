/*
 * Lines up child rectangles in two passes: the first measures the children that take a place, the
 * second rewrites their anchors and positions. Measuring comes first because the length of the
 * whole row decides where its first child starts.
 */
#include "core/ui/layout_group.h"

#include <vector>

#include "core/game_object.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {

void LayoutGroup::arrange() {
  const RectTransform* container = game_object().get_component<RectTransform>();
  if (!container) return;
  const Rect area = container->rect_in_canvas();

  items_.clear();
  const GameObject& self = game_object();
  for (size_t i = 0; i < self.child_count(); ++i) {
    GameObject& child = self.child(i);
    if (!child.active_self() || child.destroy_requested()) continue;
    if (RectTransform* r = child.get_component<RectTransform>())
      items_.push_back({r, r->rect_in(area).size});
  }
  // With no items, size() - 1 below would wrap around to a huge unsigned value.
  if (items_.empty()) return;

  const bool horizontal = axis_ == LayoutAxis::Horizontal;
  const Vec2 inner{area.size.x - padding.left_px - padding.right_px,
                   area.size.y - padding.top_px - padding.bottom_px};
  const Vec2 align = alignment_fractions(child_alignment);
  // Three children 100 wide with spacing 10 make a row of 320; in an inner width of 400 with
  // align.x 0.5 and no padding, the first starts at 40.
  float row = spacing_px * static_cast<float>(items_.size() - 1);
  for (const Item& item : items_) row += horizontal ? item.size.x : item.size.y;

  // Offsets from the container's top-left corner: x to the right, `down` downwards, pixels.
  float along = horizontal ? padding.left_px + (inner.x - row) * align.x
                           : padding.top_px + (inner.y - row) * align.y;
  for (const Item& item : items_) {
    float x = 0.0f;
    float down = 0.0f;
    if (horizontal) {
      x = along;
      down = padding.top_px + (inner.y - item.size.y) * align.y;
      along += item.size.x + spacing_px;
    } else {
      x = padding.left_px + (inner.x - item.size.x) * align.x;
      down = along;
      along += item.size.y + spacing_px;
    }
    RectTransform& r = *item.rect;
    // Equal anchors span nothing, so size_delta alone is the size. They sit at the top edge with y
    // up, hence the negated offset: x 40, down 10, size 100 by 20 and a centred pivot give (90,
    // -20).
    r.anchor_min = {0.0f, 1.0f};
    r.anchor_max = {0.0f, 1.0f};
    r.size_delta = item.size;
    r.anchored_position = {x + r.pivot.x * item.size.x, -(down + (1.0f - r.pivot.y) * item.size.y)};
  }
  items_.clear();
}

void force_layout_now(GameObject& root) {
  std::vector<LayoutGroup*> groups;
  root.get_components_in_children(groups);
  for (LayoutGroup* g : groups)
    if (g->enabled()) g->arrange();
}

}  // namespace tiltaim
