#pragma once
// The pointer preview: a small picture of the target screen with a marker where the pointer is,
// clamped to the picture's edges. The marker is the preview's first child, anchored at the
// preview's top-left corner. On the desktop it shows the driving phone's received position.

#include "core/component.h"
#include "core/handle.h"
#include "core/vector.h"

namespace tiltaim {

class RectTransform;

class UIMouseShow : public Component {
  TILTAIM_COMPONENT(UIMouseShow)
 public:
  Ref<RectTransform> _cursor;  // the marker, taken when the component starts
  Vec2 cursorPos;              // the last clamped pointer, screen fractions

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
