#pragma once
// A press held still on a widget for hold_s seconds of real time raises on_long_press once, while
// the pointer is still down; the press ends without anything when the pointer comes up sooner or
// leaves the widget. It takes presses, so a plain tap on its object does nothing else either.
// Real time: a hidden door must open while the mini-game's clock stands still too.

#include "core/component.h"
#include "core/event.h"
#include "core/ui/pointer_handler.h"

namespace tiltaim {

class LongPress : public Component, public PointerHandler {
  TILTAIM_COMPONENT(LongPress)
 public:
  float hold_s = 1.5f;  // seconds of real time
  Event<> on_long_press;

  bool takes_press() const override { return true; }
  void on_pointer_down(const PointerEventData&) override;
  void on_pointer_up(const PointerEventData&) override { pressed_since_s_ = -1.0; }
  void on_pointer_exit(const PointerEventData&) override { pressed_since_s_ = -1.0; }

 protected:
  void on_update() override;
  void on_disable() override { pressed_since_s_ = -1.0; }

 private:
  double now_s() const;

  double pressed_since_s_ = -1.0;  // real time of the press still held; < 0: none
};

}  // namespace tiltaim
