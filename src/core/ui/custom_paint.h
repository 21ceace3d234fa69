#pragma once
// Drawing that is not a rectangle, picture or text: a component derived from CustomPaint adds
// its own commands when the tree is painted, in paint order (on a canvas: where its object
// stands in the tree; under no canvas: behind every canvas, in scene-tree order). The
// mini-game's blocks and fragments draw this way, as triangles sorted back to front.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/ui/draw_list.h"

namespace tiltaim {

class TextMeasurer;

// The frame triangle positions are given in.
enum class TriangleSpace {
  Window,  // window pixels, y down
  Canvas   // canvas pixels of the painting object's canvas, y up (window pixels under no canvas)
};

class PaintContext {
 public:
  PaintContext(DrawList& list, std::optional<CanvasTransform> canvas, const TextMeasurer& measurer)
      : list_(list), canvas_(canvas), measurer_(measurer) {}

  DrawList& list() { return list_; }
  // The canvas being painted, or nothing under no canvas.
  const std::optional<CanvasTransform>& canvas() const { return canvas_; }
  const TextMeasurer& measurer() const { return measurer_; }

  // Adds triangles (three vertices each), converting them to window pixels.
  void add_triangles(std::span<const DrawVertex> vertices, TriangleSpace space,
                     std::string_view picture = {});

 private:
  DrawList& list_;
  std::optional<CanvasTransform> canvas_;
  const TextMeasurer& measurer_;
  std::vector<DrawVertex> scratch_;
};

class CustomPaint : public Component {
 public:
  virtual void paint(PaintContext& context) const = 0;
  const CustomPaint* as_custom_paint() const final { return this; }
};

}  // namespace tiltaim
