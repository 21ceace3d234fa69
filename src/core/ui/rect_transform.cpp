#include "core/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include "core/game_object.h"
#include "core/ui/canvas.h"

namespace tiltaim {
namespace {

// A rectangle together with the map from its frame (unscaled canvas pixels) to the screen:
// screen = offset + scale * point.
struct Placement {
  Rect rect;
  Vec2 offset{};
  Vec2 scale{1.0f, 1.0f};
};

// The widgets from `self` up to (not including) the tree's root, nearest first, and the root
// rectangle. The root is the nearest Canvas, `self` included.
Rect collect_chain(const RectTransform& self, std::vector<const RectTransform*>& chain) {
  for (const GameObject* o = &self.game_object(); o; o = o->parent()) {
    if (const Canvas* canvas = o->get_component<Canvas>()) return canvas->rect();
    if (const RectTransform* r = o->get_component<RectTransform>()) chain.push_back(r);
  }
  return {};
}

Placement place(const RectTransform& self, bool with_scale) {
  std::vector<const RectTransform*> chain;
  Placement p{collect_chain(self, chain)};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform& r = **it;
    const Rect rect = r.rect_in(p.rect);
    if (with_scale) {
      const Vec3 s3 = r.game_object().transform().local_scale;
      const Vec2 s{s3.x, s3.y};
      const Vec2 pivot_point = rect.min + multiply_each(rect.size, r.pivot);
      // Scaling about the pivot inside the parent's map.
      p.offset = p.offset + multiply_each(p.scale, pivot_point - multiply_each(s, pivot_point));
      p.scale = multiply_each(p.scale, s);
    }
    p.rect = rect;
  }
  return p;
}

}  // namespace

Rect RectTransform::rect_in(const Rect& parent) const {
  const Vec2 lower = parent.min + multiply_each(parent.size, anchor_min);
  const Vec2 upper = parent.min + multiply_each(parent.size, anchor_max);
  const Vec2 span = upper - lower;
  const Vec2 size = span + size_delta;
  const Vec2 pivot_point = lower + multiply_each(span, pivot) + anchored_position;
  return {pivot_point - multiply_each(size, pivot), size};
}

Rect RectTransform::rect_in_canvas() const {
  return place(*this, false).rect;
}

Rect RectTransform::parent_rect_in_canvas() const {
  std::vector<const RectTransform*> chain;
  Rect parent = collect_chain(*this, chain);
  // chain[0] is this widget; the chain is empty when this widget's own object holds the Canvas,
  // and then the canvas rectangle is the answer.
  for (size_t i = chain.size(); i > 1; --i) parent = chain[i - 1]->rect_in(parent);
  return parent;
}

Rect RectTransform::screen_rect() const {
  const Placement p = place(*this, true);
  const Vec2 a = p.offset + multiply_each(p.scale, p.rect.min);
  const Vec2 b = p.offset + multiply_each(p.scale, p.rect.min + p.rect.size);
  return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

void RectTransform::set_size_with_current_anchors(Vec2 size_px) {
  const Rect parent = parent_rect_in_canvas();
  const Vec2 span = multiply_each(parent.size, anchor_max - anchor_min);
  size_delta = size_px - span;
}

}  // namespace tiltaim
