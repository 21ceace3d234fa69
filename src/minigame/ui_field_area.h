#pragma once
// Keeps the play field's picture in its own part of the window. The scene lays out a rectangle
// on its canvas for the field, clear of the options bar and of the heads-up display's cards; this
// component gives the camera that rectangle (Camera::rect) when it starts and after every frame's
// updates, so the picture follows the window's size and no block is ever drawn behind a panel.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Camera;
class Canvas;
class RectTransform;

class UIFieldArea : public Component {
  TILTAIM_COMPONENT(UIFieldArea)
 public:
  Ref<RectTransform> _area;  // the field's rectangle
  Ref<Canvas> _canvas;       // the canvas it is laid out on
  Ref<Camera> _camera;       // the camera that draws the field

  // Gives the camera the area's part of the window now.
  void Apply();

 protected:
  void on_start() override;
  void on_late_update() override;
};

}  // namespace tiltaim
