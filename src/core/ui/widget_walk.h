#pragma once
// The order in which the widget trees draw, shared by the painter and the pointer dispatcher so
// that what is drawn on top is what takes the pointer: canvases by ascending sort_order (equal
// orders in scene-tree order), each canvas's objects depth-first in child order, an object
// before its children. Inactive objects and objects whose destruction is due are left out with
// everything below them; a Canvas below a canvas's root is a tree of its own.

#include <optional>
#include <vector>

#include "core/ui/canvas_transform.h"

namespace tiltaim {

class Canvas;
class GameObject;
class Runtime;

struct CanvasEntry {
  const Canvas* canvas = nullptr;
  GameObject* object = nullptr;
};

// The canvases that show this frame (active and enabled), in paint order.
std::vector<CanvasEntry> canvases_in_paint_order(const Runtime& runtime);

class WidgetVisitor {
 public:
  virtual ~WidgetVisitor() = default;
  // `clip` is the mask area in force for this object, or nullptr.
  virtual void visit(GameObject& object, const WindowRect* clip) = 0;
  // A mask's area (already the overlap with any enclosing one) starts or ends for the objects
  // below `object`.
  virtual void push_clip(const WindowRect& /*clip*/) {}
  virtual void pop_clip() {}
};

// Where a widget on `object` shows: its own RectTransform's rectangle, else that of the nearest
// object above it with a RectTransform or a Canvas (an object without one is a plain part of its
// parent, like a label on a button). Nothing under no such object.
struct WidgetRect {
  Rect screen;  // canvas pixels, local scales applied
  Rect layout;  // canvas pixels, without local scales
};
std::optional<WidgetRect> widget_rect(const GameObject& object);

// Visits the tree of one canvas in paint order.
void walk_canvas(const CanvasEntry& entry, WidgetVisitor& visitor);

// Visits the objects that are under no canvas (the world, drawn behind every canvas), in
// scene-tree order. With `canvases`, leaves there what canvases_in_paint_order would find, on
// the same walk (the world's thousands of objects are walked once a frame, not twice).
void walk_world(const Runtime& runtime, WidgetVisitor& visitor,
                std::vector<CanvasEntry>* canvases = nullptr);

}  // namespace tiltaim
