#pragma once
// Gives its own rectangle the stored aspect ratio of the desktop monitor (GyroToMouseConvertor's
// ScreenRatio), as large as fits in `box_px`, every frame: the monitor-settings panel's picture
// of the monitor follows the choice at once, including a stored ratio that is not in the list.

#include "core/component.h"
#include "core/vector.h"

namespace tiltaim {

class UIScreenRatioPreview : public Component {
  TILTAIM_COMPONENT(UIScreenRatioPreview)
 public:
  Vec2 box_px{400.0f, 300.0f};  // the largest size, pixels

  // The largest size of that ratio inside `box`, pixels.
  static Vec2 fit(Vec2 ratio, Vec2 box);

 protected:
  void on_update() override;
};

}  // namespace tiltaim
