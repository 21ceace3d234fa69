/*
 * Without both sliders the object keeps its last scale.
 */
#include "aim/ui_screen_slider_adjustement.h"

#include "core/game_object.h"
#include "core/ui/slider.h"

namespace tiltaim {

void UIScreenSliderAdjustement::on_update() {
  const Slider* x = _sliderX.get();
  const Slider* y = _sliderY.get();
  if (!x || !y) return;
  // With the defaults, sliders at 50 give 0.75 by 1.0.
  game_object().transform().local_scale = {x->value() * coefX + moreX, y->value() * coefY + moreY,
                                           1.0f};
}

}  // namespace tiltaim
