#pragma once
// Pointer events as notifications, for a touch area that a scene binds to a component's
// operations (a fire screen's press and release) without a widget class of its own. It takes
// presses; with takes_drag_events it takes drags too (leave it off under a scrolling list, or
// the list's drag is taken from it).

#include "core/component.h"
#include "core/event.h"
#include "core/ui/pointer_handler.h"

namespace tiltaim {

class PointerEvents : public Component, public PointerHandler {
  TILTAIM_COMPONENT(PointerEvents)
 public:
  bool takes_drag_events = false;

  Event<PointerEventData> pressed;
  Event<PointerEventData> released;
  Event<PointerEventData> clicked;
  Event<PointerEventData> entered;
  Event<PointerEventData> exited;
  Event<PointerEventData> drag_began;
  Event<PointerEventData> dragged;
  Event<PointerEventData> drag_ended;

  bool takes_press() const override { return true; }
  bool takes_drag() const override { return takes_drag_events; }
  void on_pointer_down(const PointerEventData& e) override { pressed.raise(e); }
  void on_pointer_up(const PointerEventData& e) override { released.raise(e); }
  void on_pointer_click(const PointerEventData& e) override { clicked.raise(e); }
  void on_pointer_enter(const PointerEventData& e) override { entered.raise(e); }
  void on_pointer_exit(const PointerEventData& e) override { exited.raise(e); }
  void on_begin_drag(const PointerEventData& e) override { drag_began.raise(e); }
  void on_drag(const PointerEventData& e) override { dragged.raise(e); }
  void on_end_drag(const PointerEventData& e) override { drag_ended.raise(e); }
};

}  // namespace tiltaim
