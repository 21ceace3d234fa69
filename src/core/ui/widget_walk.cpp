/*
 * Walks the scene tree depth-first and hands each showing object to a visitor, either for one
 * canvas or for the world outside canvases. An enabled canvas splits the tree: the walk above it
 * stops there, and its objects are reached through its own CanvasEntry. Canvases are gathered in
 * tree order and then sorted, which settles the paint order.
 */
#include "core/ui/widget_walk.h"

#include <algorithm>

#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/mask.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {
namespace {

bool shows(const GameObject& o) {
  return o.active_self() && !o.destroy_requested();
}

// The object's first canvas, if enabled (as get_component<Canvas>, without a type look-up per
// component: the walk asks this of every object in the tree each frame).
const Canvas* canvas_on(const GameObject& o) {
  for (const auto& component : o.components()) {
    if (component->destroying()) continue;
    // The first canvas decides even when it is disabled; the object then counts as having none,
    // and its subtree is walked with whatever surrounds it.
    if (const Canvas* c = component->as_canvas()) return c->enabled() ? c : nullptr;
  }
  return nullptr;
}

void collect_canvases(GameObject& o, std::vector<CanvasEntry>& out) {
  if (!shows(o)) return;
  if (const Canvas* c = canvas_on(o)) out.push_back({c, &o});
  for (size_t i = 0; i < o.child_count(); ++i) collect_canvases(o.child(i), out);
}

void walk_tree(GameObject& o, const CanvasTransform& transform, std::vector<WindowRect>& clips,
               WidgetVisitor& visitor) {
  // The visit comes before this object's own mask is pushed, so a mask clips its descendants but
  // not itself. The clip pointer goes into a vector that later pushes may reallocate, so it is
  // good only during the call.
  visitor.visit(o, clips.empty() ? nullptr : &clips.back());
  const Mask* mask = o.get_component<Mask>();
  const RectTransform* rect = o.get_component<RectTransform>();
  const bool clipping = mask && mask->enabled() && rect;
  if (clipping) {
    const WindowRect area = transform.to_window(rect->screen_rect());
    clips.push_back(clips.empty() ? area : intersect(clips.back(), area));
    visitor.push_clip(clips.back());
  }
  for (size_t i = 0; i < o.child_count(); ++i) {
    GameObject& child = o.child(i);
    if (shows(child) && !canvas_on(child)) walk_tree(child, transform, clips, visitor);
  }
  if (clipping) {
    clips.pop_back();
    visitor.pop_clip();
  }
}

void walk_outside_canvases(GameObject& o, WidgetVisitor& visitor,
                           std::vector<CanvasEntry>* canvases) {
  if (!shows(o)) return;
  if (canvas_on(o)) {
    // The world walk ends here, so nested canvases have to be gathered from this subtree now.
    if (canvases) collect_canvases(o, *canvases);
    return;
  }
  visitor.visit(o, nullptr);
  for (size_t i = 0; i < o.child_count(); ++i) walk_outside_canvases(o.child(i), visitor, canvases);
}

void sort_into_paint_order(std::vector<CanvasEntry>& canvases) {
  // Stability keeps tree order among equals: orders 1, 0, 1 become 0, first 1, second 1.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const CanvasEntry& a, const CanvasEntry& b) {
                     return a.canvas->sort_order < b.canvas->sort_order;
                   });
}

}  // namespace

std::optional<WidgetRect> widget_rect(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    // RectTransform is asked first, so it wins on an object that also has a Canvas.
    if (const RectTransform* r = o->get_component<RectTransform>())
      return WidgetRect{r->screen_rect(), r->rect_in_canvas()};
    if (const Canvas* c = o->get_component<Canvas>()) return WidgetRect{c->rect(), c->rect()};
  }
  return std::nullopt;
}

std::vector<CanvasEntry> canvases_in_paint_order(const Runtime& runtime) {
  std::vector<CanvasEntry> out;
  for (const auto& root : runtime.roots()) collect_canvases(*root, out);
  sort_into_paint_order(out);
  return out;
}

void walk_canvas(const CanvasEntry& entry, WidgetVisitor& visitor) {
  std::vector<WindowRect> clips;
  walk_tree(*entry.object, CanvasTransform::of(*entry.canvas), clips, visitor);
}

void walk_world(const Runtime& runtime, WidgetVisitor& visitor,
                std::vector<CanvasEntry>* canvases) {
  if (canvases) canvases->clear();
  for (const auto& root : runtime.roots()) walk_outside_canvases(*root, visitor, canvases);
  if (canvases) sort_into_paint_order(*canvases);
}

}  // namespace tiltaim
