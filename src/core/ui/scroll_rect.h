#pragma once
// A list that scrolls vertically under a finger or the mouse: dragging the viewport (this
// object, usually with a Mask) moves `content` up and down, between its top edge at the
// viewport's top and its lowest child's bottom edge at the viewport's bottom. Content shorter
// than the viewport does not move. A drag that starts on an entry scrolls and takes the press
// from the entry, so scrolling never taps an entry.
//
// Supported: vertical scrolling of a content rectangle anchored to the viewport's top. Not
// supported: horizontal scrolling, inertia, elastic edges, scroll bars.

#include "core/component.h"
#include "core/handle.h"
#include "core/ui/pointer_handler.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {

class ScrollRect : public Component, public PointerHandler {
  TILTAIM_COMPONENT(ScrollRect)
 public:
  Ref<RectTransform> content;

  // How far the content is moved up, canvas pixels (0: its top at the viewport's top).
  float offset_px() const;
  // Moves the content, keeping it inside its range.
  void set_offset_px(float offset_px);
  // The largest offset: how much of the content lies below the viewport, canvas pixels.
  float max_offset_px() const;

  bool takes_drag() const override { return true; }
  void on_drag(const PointerEventData& event) override;

 protected:
  // The list may shrink under the offset (entries removed).
  void on_late_update() override { set_offset_px(offset_px()); }

 private:
  float base_y_px_ = 0.0f;  // the content's anchored y at offset 0
  bool base_known_ = false;
  void learn_base();
};

}  // namespace tiltaim
