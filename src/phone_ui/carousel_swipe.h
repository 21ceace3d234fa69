#pragma once
// Turning the carousel's pages with a finger, as on every phone: a drag across the option menu
// that ends mostly sideways and far enough turns one page, right to left to the next page, left
// to right to the one before (both wrap). It follows the stick's rule: before calibration the
// page stays and blinks instead. A drag that begins on a control ends that control's press
// without a click (the pointer dispatcher's rule), so a swipe over a button never presses it;
// controls that drag themselves (the size slider) keep their drags.

#include "core/component.h"
#include "core/handle.h"
#include "core/ui/pointer_handler.h"

namespace tiltaim {

class UIGameClientScreen;

class CarouselSwipe : public Component, public PointerHandler {
  TILTAIM_COMPONENT(CarouselSwipe)
 public:
  Ref<UIGameClientScreen> carousel;
  // Canvas pixels the finger must travel sideways between its down and its up.
  float min_travel_px = 160.0f;
  // The sideways travel must be at least this many times the vertical one.
  float min_sideways_ratio = 1.5f;

  bool takes_drag() const override { return true; }
  void on_end_drag(const PointerEventData& e) override;
};

}  // namespace tiltaim
