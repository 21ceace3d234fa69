#pragma once
// Scales its own object by two sliders every frame: x = value of _sliderX * coefX + moreX,
// y = value of _sliderY * coefY + moreY. The defaults suit sliders from 0 to 100 (width 0.5 to
// 1.0, height 0.5 to 1.5); a scene with other ranges sets coefficients that suit them.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Slider;

class UIScreenSliderAdjustement : public Component {
  TILTAIM_COMPONENT(UIScreenSliderAdjustement)
 public:
  Ref<Slider> _sliderX;
  Ref<Slider> _sliderY;
  float coefX = 0.005f;
  float coefY = 0.01f;
  float moreX = 0.5f;
  float moreY = 0.5f;

 protected:
  void on_update() override;
};

}  // namespace tiltaim
