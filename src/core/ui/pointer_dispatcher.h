#pragma once
// Routes pointer input (fingers and the mouse, window pixels) to the widgets.
//
// Hit: the object drawn last under the pointer (reverse paint order, widget_walk.h) among those
// that carry an active pointer handler or a Graphic that is a raycast target and shows (alpha
// above 0), each in its widget rectangle (widget_walk.h); a Mask's outside does not hit what it
// clips. The
// events then go up the hit object's chain of ancestors:
// - enter / exit: every handler on the chain, as the chain under the pointer changes (a finger
//   enters on its down and exits on its up; the mouse hovers);
// - down: the nearest object on the chain with a handler that takes presses holds the pointer;
//   every such handler on it gets the down, and later the up wherever the pointer is by then (a
//   release belongs to the control that took the press), then the click when the pointer came
//   up over that object;
// - drag: likewise the nearest object with a handler that takes drags, once the pointer has
//   moved drag_threshold_px from where it went down (at once when one of them drags at once).
//   A drag held by another object than the press ends that press (up, no click), so a list
//   scrolled by a drag that began on an entry never taps the entry.
// Each pointer is followed on its own, so two fingers press two controls at once. Handlers run
// through the runtime's guard: one that throws is logged and the dispatch goes on.

#include <map>
#include <span>
#include <vector>

#include "core/handle.h"
#include "core/input.h"
#include "core/ui/pointer_handler.h"

namespace tiltaim {

class Component;
class GameObject;
class Runtime;

struct PointerHit {
  GameObject* object = nullptr;  // nullptr: nothing under the pointer
  CanvasTransform canvas;        // of the canvas the object is on
};

class PointerDispatcher {
 public:
  explicit PointerDispatcher(Runtime& runtime) : runtime_(runtime) {}

  // What a handler is asked to take: the press of a pointer, or its drag.
  enum class Role { Press, Drag };

  // Window pixels a pointer must move from where it went down before a drag begins; the window
  // backend scales it with the screen's density.
  float drag_threshold_px = 10.0f;

  void dispatch(std::span<const PointerInput> events);
  void handle(const PointerInput& event);

  PointerHit hit(Vec2 window_px) const;
  // The object that took this pointer's press and will get its up, or nullptr.
  GameObject* press_holder(PointerId pointer) const;
  // The object dragging with this pointer, or nullptr.
  GameObject* drag_holder(PointerId pointer) const;

 private:
  struct PointerState {
    bool down = false;
    Vec2 press_px;
    Vec2 last_px;
    CanvasTransform press_canvas;
    Ref<GameObject> press;
    Ref<GameObject> drag;  // the candidate until dragging
    bool dragging = false;
    std::vector<Ref<Component>> entered;
  };

  void down(PointerState& state, const PointerInput& event);
  void move(PointerState& state, const PointerInput& event);
  void up(PointerState& state, PointerId pointer, const PointerInput& event);
  void hover(PointerState& state, const PointerInput& event, const PointerHit& hit);
  void exit_all(PointerState& state, const PointerEventData& data);
  void begin_drag(PointerState& state, const PointerEventData& data);
  PointerEventData data_for(const PointerState& state, const PointerInput& event,
                            const CanvasTransform& canvas) const;
  // Runs `f` on the handler `target`, or on each handler of the object `target` that `role`
  // selects.
  template <class F>
  void call(const Ref<Component>& target, F&& f);
  template <class F>
  void call(const Ref<GameObject>& target, Role role, F&& f);

  Runtime& runtime_;
  std::map<PointerId, PointerState> pointers_;
};

}  // namespace tiltaim
