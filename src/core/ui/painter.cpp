/*
 * Fills a DrawList from the scene by visiting objects in paint order. The world is walked first
 * and yields the list of canvases, which are then painted over it, each by a Painter holding that
 * canvas's transform. For each object the Painter turns its components into image, text or
 * triangle commands in window pixels, then adds the focus ring. Clips pass straight to the list,
 * so their order among the commands decides what they cut.
 */
#include "core/ui/painter.h"

#include <algorithm>
#include <optional>

#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/custom_paint.h"
#include "core/ui/image.h"
#include "core/ui/selectable.h"
#include "core/ui/text.h"
#include "core/ui/text_layout.h"
#include "core/ui/widget_walk.h"

namespace tiltaim {

void PaintContext::add_triangles(std::span<const DrawVertex> vertices, TriangleSpace space,
                                 std::string_view picture) {
  // Without a canvas there is no transform to apply, so the vertices of a world object go in as
  // given, whatever space they name.
  if (space == TriangleSpace::Window || !canvas_) {
    list_.add_triangles(vertices, picture);
    return;
  }
  // The caller's vertices are read-only, so the conversion to window pixels is done on a copy.
  scratch_.assign(vertices.begin(), vertices.end());
  for (DrawVertex& v : scratch_) v.position_px = canvas_->to_window(v.position_px);
  list_.add_triangles(scratch_, picture);
}

namespace {

SliceBorder scaled(const SliceBorder& b, float s) {
  return {b.left * s, b.right * s, b.top * s, b.bottom * s};
}

// An empty `canvas_` marks the world pass: custom paint still runs there, but graphics and focus
// rings are skipped. The paint_ helpers dereference `canvas_` and must be called only when it is
// set.
class Painter final : public WidgetVisitor {
 public:
  Painter(DrawList& list, std::optional<CanvasTransform> canvas, const TextMeasurer& measurer)
      : list_(list), canvas_(canvas), measurer_(measurer) {}

  void visit(GameObject& object, const WindowRect*) override {
    std::optional<WidgetRect> rect;
    // Kept apart from `rect` because an empty rect is also an answer: the lookup runs at most once
    // per object, and only when a visible graphic needs it.
    bool rect_known = false;
    for (const auto& component : object.components()) {
      if (!component->enabled()) continue;
      if (const CustomPaint* custom = component->as_custom_paint()) {
        PaintContext context(list_, canvas_, measurer_);
        custom->paint(context);
        continue;
      }
      const Graphic* graphic = component->as_graphic();
      if (!graphic || !canvas_) continue;
      const Colour colour = graphic->shown_colour();
      if (colour.a <= 0.0f) continue;
      if (!rect_known) {
        rect = widget_rect(object);
        rect_known = true;
      }
      if (!rect) continue;
      if (const auto* image = dynamic_cast<const Image*>(graphic))
        paint_image(*image, rect->screen, colour);
      else if (const auto* text = dynamic_cast<const Text*>(graphic))
        paint_text(*text, *rect, colour);
    }
    // Comes after the object's own components, so the ring lies over them.
    if (canvas_ && has_keyboard_focus(object))
      if (const std::optional<WidgetRect> focus = widget_rect(object))
        paint_focus_ring(focus->screen);
  }
  void push_clip(const WindowRect& clip) override { list_.push_clip(clip); }
  void pop_clip() override { list_.pop_clip(); }

 private:
  void paint_image(const Image& image, const Rect& screen, Colour colour) {
    const WindowRect r = canvas_->to_window(screen);
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    ImageCommand c;
    c.rect = r;
    c.colour = colour;
    c.picture = image.picture;
    c.fill = image.fill;
    c.fill_amount = image.fill_amount();
    c.preserve_aspect = image.preserve_aspect;
    // The same border is needed in two units: at canvas scale 1.5 a border of 24 cuts 24 pixels
    // from the picture and covers 36 in the window. Other fills leave the command's borders unset.
    if (image.fill == ImageFill::Whole) {
      c.border_window_px = scaled(image.slice_border, canvas_->scale);
      c.border_picture_px = image.slice_border;
    }
    list_.add_image(std::move(c));
  }

  static bool has_keyboard_focus(const GameObject& object) {
    for (const auto& component : object.components())
      if (const auto* s = dynamic_cast<const Selectable*>(component.get());
          s && s->keyboard_focus && s->enabled())
        return true;
    return false;
  }

  // A ring just outside the control, over what it draws and under its label.
  void paint_focus_ring(const Rect& screen) {
    const WindowRect r = canvas_->to_window(screen);
    // Scales with the canvas but stays visible on a small one: scale 1.5 gives 6 window pixels,
    // while 0.25 would give 1 and is raised to 2.
    const float t = std::max(2.0f, kFocusRing_px * canvas_->scale);
    // The top and bottom strips include the corners and the side strips span only the control's
    // height, so no two overlap. For a control at (100, 50) of 200 x 40 with t = 4, the top strip
    // is at (96, 46), 208 x 4, and the left one at (96, 50), 4 x 40.
    const WindowRect sides[] = {{r.x - t, r.y - t, r.w + 2 * t, t},
                                {r.x - t, r.bottom(), r.w + 2 * t, t},
                                {r.x - t, r.y, t, r.h},
                                {r.right(), r.y, t, r.h}};
    for (const WindowRect& side : sides) {
      ImageCommand c;
      c.rect = side;
      c.colour = theme::kFocusRing;
      list_.add_image(std::move(c));
    }
  }

  static constexpr float kFocusRing_px = 4.0f;  // canvas pixels

  void paint_text(const Text& text, const WidgetRect& rect, Colour colour) {
    if (text.text.empty()) return;
    // Glyphs grow with the local scales of the widget and its ancestors, like its rectangle.
    const Rect& screen = rect.screen;
    const float layout_height = rect.layout.size.y;
    // The ratio of shown height to layout height recovers the local scales: 60 over 40 is 1.5, so
    // a font of 20 at canvas scale 2 is drawn at 60. A zero layout height falls back to 1 instead
    // of dividing by zero.
    const float local_scale = layout_height > 0.0f ? screen.size.y / layout_height : 1.0f;
    const float size_px = text.font_size_px * canvas_->scale * local_scale;
    if (size_px <= 0.0f) return;
    const TextBlock block{text.text, size_px, text.alignment, text.wrap};
    // Laid out with the window rectangle and the final font size, so the positions can go to the
    // list without another conversion.
    for (TextLine& line : layout_text(block, canvas_->to_window(screen), measurer_)) {
      if (line.text.empty()) continue;
      list_.add_text({line.top_left_px, std::move(line.text), size_px, colour});
    }
  }

  DrawList& list_;
  std::optional<CanvasTransform> canvas_;
  const TextMeasurer& measurer_;
};

}  // namespace

void paint_scene(const Runtime& runtime, DrawList& list, const TextMeasurer& measurer) {
  list.clear();
  Painter world(list, std::nullopt, measurer);
  std::vector<CanvasEntry> canvases;
  // Paints the world and collects the canvases in the same walk, so the loop below must come after
  // it.
  walk_world(runtime, world, &canvases);
  for (const CanvasEntry& entry : canvases) {
    Painter painter(list, CanvasTransform::of(*entry.canvas), measurer);
    walk_canvas(entry, painter);
  }
}

}  // namespace tiltaim
