#pragma once
// What a widget does with a pointer (a finger or the mouse). Components that react to pointers
// derive from Component and PointerHandler; the pointer dispatcher finds them on the object the
// pointer hits or above it (see pointer_dispatcher.h for who gets which event).

#include "core/input.h"
#include "core/ui/canvas_transform.h"

namespace tiltaim {

struct PointerEventData {
  PointerId pointer = 0;
  Vec2 window_px;          // where the pointer is now (window pixels, y down)
  Vec2 press_window_px;    // where it went down
  Vec2 delta_window_px;    // since this pointer's previous event
  CanvasTransform canvas;  // of the canvas the pointer went down on (or is over, when hovering)

  Vec2 canvas_px() const { return canvas.to_canvas(window_px); }
  // The movement since the previous event in canvas pixels (y up).
  Vec2 delta_canvas_px() const {
    return {delta_window_px.x / canvas.scale, -delta_window_px.y / canvas.scale};
  }
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  // A handler that takes presses gets down, up and click; one that takes drags gets the drag
  // events. The pointer goes to the nearest of each on the hit object's chain of ancestors.
  virtual bool takes_press() const { return false; }
  virtual bool takes_drag() const { return false; }
  // True: the drag begins with the press (a slider follows the finger at once); false: only
  // once the pointer has moved past the drag threshold.
  virtual bool drags_at_once() const { return false; }

  virtual void on_pointer_enter(const PointerEventData&) {}
  virtual void on_pointer_exit(const PointerEventData&) {}
  virtual void on_pointer_down(const PointerEventData&) {}
  // Always follows a down, wherever the pointer is by then (or when a drag of another handler
  // takes the pointer over).
  virtual void on_pointer_up(const PointerEventData&) {}
  // After the up, when the pointer came up over the handler's object and no drag took it.
  virtual void on_pointer_click(const PointerEventData&) {}
  virtual void on_begin_drag(const PointerEventData&) {}
  virtual void on_drag(const PointerEventData&) {}
  virtual void on_end_drag(const PointerEventData&) {}
};

}  // namespace tiltaim
