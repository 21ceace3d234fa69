#include "core/ui/rect_transform.h"

#include <cmath>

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

// Whether a placement follows the objects' local scale (the screen) or only the layout.
enum class Scaled { No, Yes };

// The placement of the rectangle that widgets on `o` are placed in: the nearest Canvas at or
// above `o` (its rectangle), or else the nearest RectTransform at or above `o`, placed in turn
// in whatever is above its object. Recursion depth is the widget tree's depth.
Placement place_at(const GameObject* o, Scaled with_scale) {
  for (; o; o = o->parent()) {
    if (const Canvas* canvas = o->get_component<Canvas>()) return {canvas->rect()};
    if (const RectTransform* r = o->get_component<RectTransform>()) {
      Placement p = place_at(o->parent(), with_scale);
      const Rect rect = r->rect_in(p.rect);
      if (with_scale == Scaled::Yes) {
        const Vec3 s3 = o->transform().local_scale;
        const Vec2 s{s3.x, s3.y};
        const Vec2 pivot_point = rect.min + multiply_each(rect.size, r->pivot);
        // Scaling about the pivot inside the parent's map.
        p.offset = p.offset + multiply_each(p.scale, pivot_point - multiply_each(s, pivot_point));
        p.scale = multiply_each(p.scale, s);
      }
      p.rect = rect;
      return p;
    }
  }
  return {};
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
  return place_at(&game_object(), Scaled::No).rect;
}

Rect RectTransform::parent_rect_in_canvas() const {
  // When this widget's own object holds the Canvas, the canvas rectangle is the answer.
  const GameObject& self = game_object();
  if (const Canvas* canvas = self.get_component<Canvas>()) return canvas->rect();
  return place_at(self.parent(), Scaled::No).rect;
}

Rect RectTransform::screen_rect() const {
  const Placement p = place_at(&game_object(), Scaled::Yes);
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
