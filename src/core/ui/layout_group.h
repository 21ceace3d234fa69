#pragma once
// Layout containers: they line up their direct children in child order, left to right
// (HorizontalLayoutGroup) or top to bottom (VerticalLayoutGroup), with padding and spacing, and
// place the row as a whole by child_alignment; across the row each child is placed by
// child_alignment on its own.
//
// Supported: children keep their own size (their rectangle as it is when the pass runs); children
// that are inactive, have no RectTransform or are about to be destroyed take no place. A pass runs
// in the late update of every frame and on force_layout_now. Not supported: sizing children
// (expand, fit, preferred sizes), sizing the container to its content, rotation.
//
// NOTE: a pass owns its children's anchors and anchored positions: it sets the anchors to the
// container's top-left corner and keeps each child's pivot and size, so an animation or a script
// that moves a laid-out child is overwritten on the next pass.

#include <vector>

#include "core/component.h"
#include "core/ui/alignment.h"
#include "core/ui/rect.h"

namespace tiltaim {

class GameObject;
class RectTransform;

struct Padding {
  float left_px = 0.0f;
  float right_px = 0.0f;
  float top_px = 0.0f;
  float bottom_px = 0.0f;
};

enum class LayoutAxis { Horizontal, Vertical };

class LayoutGroup : public Component {
 public:
  Padding padding;          // pixels inside the container's edges
  float spacing_px = 0.0f;  // pixels between two neighbours; may be negative
  Alignment child_alignment = Alignment::UpperLeft;

  LayoutAxis axis() const { return axis_; }
  // Arranges the children now. A container without a RectTransform arranges nothing.
  void arrange();

 protected:
  explicit LayoutGroup(LayoutAxis axis) : axis_(axis) {}
  void on_late_update() override { arrange(); }

 private:
  struct Item {
    RectTransform* rect;
    Vec2 size;  // pixels, as it was when the pass began
  };

  LayoutAxis axis_;
  // Scratch for one pass, kept so the per-frame pass does not allocate; empty between passes.
  std::vector<Item> items_;
};

class HorizontalLayoutGroup : public LayoutGroup {
  TILTAIM_COMPONENT(HorizontalLayoutGroup)
 public:
  HorizontalLayoutGroup() : LayoutGroup(LayoutAxis::Horizontal) {}
};

class VerticalLayoutGroup : public LayoutGroup {
  TILTAIM_COMPONENT(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup() : LayoutGroup(LayoutAxis::Vertical) {}
};

// An immediate layout pass over `root` and its active descendants, outer containers first, so a
// list built during a frame is arranged before anything reads or draws it. Disabled layout groups
// are skipped.
void force_layout_now(GameObject& root);

}  // namespace tiltaim
