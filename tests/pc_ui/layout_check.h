#pragma once
// Reads the laid-out widget tree as the painter and the pointer see it (canvases in paint order,
// window pixels) and lists what a person would call a broken layout:
// - a text whose lines, as laid out for drawing, leave its rectangle;
// - two siblings that both show something and overlap (a child that covers its whole parent is
//   a layer, like a modal's dimmed background, and is allowed to);
// - a child that shows something and sticks out of its parent's rectangle, or out of the window;
// - a button smaller than `min_button_px` (canvas pixels) on either side.
// Each problem is one line naming the objects, so a failing test says what to move.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/display.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/graphic.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "core/ui/text_layout.h"
#include "core/ui/text_measurer.h"
#include "core/ui/widget_walk.h"

namespace tiltaim::test {

// A window-size parameter's test name, such as "1280x720".
inline std::string window_size_name(const ::testing::TestParamInfo<Resolution>& info) {
  return std::to_string(info.param.width_px) + "x" + std::to_string(info.param.height_px);
}

// The problems one to a line, indented, for a failing test's message; empty when there are none.
inline std::string listed(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  return all;
}

inline std::string path_of(const GameObject& o) {
  return o.parent() ? path_of(*o.parent()) + "/" + o.name() : o.name();
}

class LayoutCheck final : public WidgetVisitor {
 public:
  LayoutCheck(const TextMeasurer& measurer, float min_button_px)
      : measurer_(measurer), min_button_px_(min_button_px) {}

  // Every problem of the runtime's canvases, as laid out now.
  static std::vector<std::string> problems(const Runtime& runtime, float min_button_px,
                                           const TextMeasurer& measurer = text_measurer()) {
    LayoutCheck check(measurer, min_button_px);
    const auto canvases = canvases_in_paint_order(runtime);
    for (const CanvasEntry& entry : canvases) {
      check.transform_ = CanvasTransform::of(*entry.canvas);
      check.window_ = check.transform_.to_window(entry.canvas->rect());
      walk_canvas(entry, check);
    }
    // Canvases lie over each other: their top widgets must not meet either.
    for (size_t a = 0; a < canvases.size(); ++a)
      for (size_t b = a + 1; b < canvases.size(); ++b) check.compare_tops(canvases[a], canvases[b]);
    return check.problems_;
  }

  void visit(GameObject& object, const WindowRect*) override {
    const RectTransform* rect = object.get_component<RectTransform>();
    if (!rect) return;
    const WindowRect box = transform_.to_window(rect->screen_rect());
    if (const Text* text = object.get_component<Text>(); text && draws(*text))
      check_text(*text, box);
    if (object.get_component<Button>()) {
      const Vec2 size = rect->screen_rect().size;
      if (size.x + 0.5f < min_button_px_ || size.y + 0.5f < min_button_px_)
        problems_.push_back(path_of(object) + ": button smaller than " +
                            std::to_string(min_button_px_) + " px");
    }
    if (!shows_something(object)) return;
    if (!inside(box, window_)) problems_.push_back(path_of(object) + ": outside the window");
    const GameObject* parent = object.parent();
    const RectTransform* parent_rect = parent ? parent->get_component<RectTransform>() : nullptr;
    if (!parent_rect) return;
    const WindowRect parent_box = transform_.to_window(parent_rect->screen_rect());
    if (!inside(box, parent_box))
      problems_.push_back(path_of(object) + ": sticks out of its parent");
    if (covers(box, parent_box)) return;  // a layer over its parent
    for (size_t i = 0; i < parent->child_count(); ++i) {
      const GameObject& sibling = parent->child(i);
      if (&sibling == &object) break;  // each pair once, the later one reports it
      const RectTransform* sibling_rect = sibling.get_component<RectTransform>();
      if (!sibling.active_self() || !sibling_rect || !shows_something(sibling)) continue;
      const WindowRect other = transform_.to_window(sibling_rect->screen_rect());
      if (covers(other, parent_box)) continue;
      const WindowRect overlap = intersect(box, other);
      if (overlap.w > 0.5f && overlap.h > 0.5f)
        problems_.push_back(path_of(object) + ": overlaps " + sibling.name());
    }
  }

 private:
  static bool draws(const Graphic& g) { return g.enabled() && g.shown_colour().a > 0.0f; }
  static bool inside(const WindowRect& a, const WindowRect& b) {
    constexpr float kSlack = 0.5f;  // rounding of fractions of a pixel
    return a.x >= b.x - kSlack && a.y >= b.y - kSlack && a.right() <= b.right() + kSlack &&
           a.bottom() <= b.bottom() + kSlack;
  }
  static bool covers(const WindowRect& a, const WindowRect& b) { return inside(b, a); }

  // Whether the object or anything active below it draws.
  static bool shows_something(const GameObject& o) {
    if (!o.active_self()) return false;
    for (const auto& c : o.components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !draws(*g)) continue;
      const auto* text = dynamic_cast<const Text*>(g);
      if (!text || !text->text.empty()) return true;
    }
    for (size_t i = 0; i < o.child_count(); ++i)
      if (shows_something(o.child(i))) return true;
    return false;
  }

  // The window rectangles of a canvas's children that show something and are not layers.
  static std::vector<std::pair<const GameObject*, WindowRect>> tops(const CanvasEntry& entry) {
    std::vector<std::pair<const GameObject*, WindowRect>> out;
    const CanvasTransform transform = CanvasTransform::of(*entry.canvas);
    const WindowRect whole = transform.to_window(entry.canvas->rect());
    for (size_t i = 0; i < entry.object->child_count(); ++i) {
      const GameObject& child = entry.object->child(i);
      const RectTransform* rect = child.get_component<RectTransform>();
      if (!rect || !shows_something(child)) continue;
      const WindowRect box = transform.to_window(rect->screen_rect());
      if (!covers(box, whole)) out.emplace_back(&child, box);
    }
    return out;
  }

  void compare_tops(const CanvasEntry& below, const CanvasEntry& above) {
    for (const auto& [low, low_box] : tops(below))
      for (const auto& [high, high_box] : tops(above)) {
        const WindowRect overlap = intersect(low_box, high_box);
        if (overlap.w > 0.5f && overlap.h > 0.5f)
          problems_.push_back(path_of(*high) + ": overlaps " + path_of(*low) + " below it");
      }
  }

  void check_text(const Text& text, const WindowRect& box) {
    if (text.text.empty()) return;
    const float size_px = text.font_size_px * transform_.scale;
    const TextBlock block{text.text, size_px, text.alignment, text.wrap};
    const float line_height = measurer_.line_height_px(size_px);
    for (const TextLine& line : layout_text(block, box, measurer_)) {
      const WindowRect line_box{line.top_left_px.x, line.top_left_px.y, line.width_px, line_height};
      if (!inside(line_box, box)) {
        problems_.push_back(path_of(text.game_object()) + ": text \"" + line.text +
                            "\" runs out of its rectangle");
        return;
      }
    }
  }

  const TextMeasurer& measurer_;
  float min_button_px_;
  CanvasTransform transform_;
  WindowRect window_;
  std::vector<std::string> problems_;
};

// Widths 12 % wider than the approximation's: the real font's widths vary around it, and a
// layout that only just fits the approximation may not fit the font.
class WideTextMeasurer final : public TextMeasurer {
 public:
  float line_width_px(std::string_view utf8, float font_size_px) const override {
    return approximate_.line_width_px(utf8, font_size_px) * 1.12f;
  }
  float line_height_px(float font_size_px) const override {
    return approximate_.line_height_px(font_size_px);
  }

 private:
  ApproximateTextMeasurer approximate_;
};

}  // namespace tiltaim::test
