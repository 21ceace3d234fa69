/*
 * Turns raw pointer events into calls on widget handlers. Each event looks up its pointer's state,
 * finds the object under the pointer by walking the canvases in paint order, and updates hovering
 * before any press or drag begins or goes on. The press and drag holders are chosen at the down
 * and kept by Ref until the release, or until a drag takes the press away. Handlers may change the
 * scene while they run, so state is updated before most calls and targets are resolved again just
 * before each one.
 */
#include "core/ui/pointer_dispatcher.h"

#include <algorithm>
#include <cmath>

#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/graphic.h"
#include "core/ui/widget_walk.h"

namespace tiltaim {
namespace {

// Returns null for a null component, so an expired Ref can be passed in, and for an inactive or
// disabled one.
PointerHandler* handler_of(Component* c) {
  if (!c || !c->is_active_and_enabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}

// A visible raycast-target graphic is enough without a handler, which is how a plain panel blocks
// the controls under it. A handler that takes neither presses nor drags does not make its object a
// target; it still hears enter and exit when something below it is hit.
bool takes_pointer(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (const PointerHandler* h = handler_of(c.get()); h && (h->takes_press() || h->takes_drag()))
      return true;
    const auto* g = dynamic_cast<const Graphic*>(c.get());
    if (g && g->enabled() && g->raycast_target && g->shown_colour().a > 0.0f) return true;
  }
  return false;
}

// Remembers the last object in paint order that takes the pointer at `point`.
class HitFinder final : public WidgetVisitor {
 public:
  HitFinder(Vec2 point, const CanvasTransform& canvas) : point_(point), canvas_(canvas) {}
  void visit(GameObject& object, const WindowRect* clip) override {
    // Clip and point are both in window pixels; outside the mask the object cannot be hit, even
    // where its own rectangle contains the point.
    if (clip && !clip->contains(point_)) return;
    if (!takes_pointer(object)) return;
    const std::optional<WidgetRect> rect = widget_rect(object);
    // A later match replaces an earlier one, so the object painted last wins.
    if (rect && canvas_.to_window(rect->screen).contains(point_)) found = &object;
  }
  GameObject* found = nullptr;

 private:
  Vec2 point_;
  CanvasTransform canvas_;
};

bool takes(const PointerHandler& h, PointerDispatcher::Role role) {
  return role == PointerDispatcher::Role::Drag ? h.takes_drag() : h.takes_press();
}

// The nearest object on the chain from `o` upwards with a handler that takes presses (or drags).
GameObject* nearest(GameObject* o, PointerDispatcher::Role role) {
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (const PointerHandler* h = handler_of(c.get()); h && takes(*h, role)) return o;
  return nullptr;
}

// Lists the active handlers from the hit object up to the root, whatever they take. A null object
// gives an empty list, which makes hover send exits only.
std::vector<Ref<Component>> chain_handlers(GameObject* o) {
  std::vector<Ref<Component>> out;
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (handler_of(c.get())) out.emplace_back(c.get());
  return out;
}

// A release over a child of the pressed object still counts as over it; a null hit never does.
bool on_chain(const GameObject* hit, const GameObject* target) {
  for (const GameObject* o = hit; o; o = o->parent())
    if (o == target) return true;
  return false;
}

bool drags_at_once(const GameObject* o) {
  if (!o) return false;
  for (const auto& c : o->components())
    if (const PointerHandler* h = handler_of(c.get()); h && h->takes_drag() && h->drags_at_once())
      return true;
  return false;
}

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

PointerHit PointerDispatcher::hit(Vec2 window_px) const {
  PointerHit result;
  // Goes through every canvas without stopping at a match, because a later canvas is painted above
  // and must replace the result.
  for (const CanvasEntry& entry : canvases_in_paint_order(runtime_)) {
    const CanvasTransform canvas = CanvasTransform::of(*entry.canvas);
    HitFinder finder(window_px, canvas);
    walk_canvas(entry, finder);
    if (finder.found) result = {finder.found, canvas};
  }
  return result;
}

GameObject* PointerDispatcher::press_holder(PointerId pointer) const {
  const auto it = pointers_.find(pointer);
  return it == pointers_.end() ? nullptr : it->second.press.get();
}

// The drag object is known from the down on, but is reported only once the drag has begun.
GameObject* PointerDispatcher::drag_holder(PointerId pointer) const {
  const auto it = pointers_.find(pointer);
  return it == pointers_.end() || !it->second.dragging ? nullptr : it->second.drag.get();
}

void PointerDispatcher::dispatch(std::span<const PointerInput> events) {
  for (const PointerInput& e : events) handle(e);
}

void PointerDispatcher::handle(const PointerInput& event) {
  // The first event of an id creates its state. Adding other ids to a std::map leaves this
  // reference valid.
  PointerState& state = pointers_[event.id];
  switch (event.action) {
    case PointerAction::Down:
      down(state, event);
      break;
    case PointerAction::Move:
      move(state, event);
      break;
    case PointerAction::Up:
      up(state, event.id, event);
      break;
    case PointerAction::Leave:
      // Ends hovering only: a press or drag in progress keeps its holder until the up.
      exit_all(state, data_for(state, event, state.press_canvas));
      break;
  }
  // Set after the handlers have run, so that delta_window_px is measured from the previous event:
  // from (100, 50) to (104, 47) it is (4, -3).
  state.last_px = event.position_px;
}

template <class F>
void PointerDispatcher::call(const Ref<Component>& target, F&& f) {
  // Checked at the moment of the call, so a handler that an earlier one has disabled gets nothing.
  PointerHandler* h = handler_of(target.get());
  if (!h) return;
  runtime_.run_guarded("pointer event", [&] { f(*h); });
}

template <class F>
void PointerDispatcher::call(const Ref<GameObject>& target, Role role, F&& f) {
  GameObject* o = target.get();
  if (!o) return;
  // Handlers may add components to the object: walk a copy of the list as it was.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : o->components())
    if (const PointerHandler* h = handler_of(c.get()); h && takes(*h, role))
      handlers.emplace_back(c.get());
  for (const Ref<Component>& c : handlers) call(c, f);
}

PointerEventData PointerDispatcher::data_for(const PointerState& state, const PointerInput& event,
                                             const CanvasTransform& canvas) const {
  PointerEventData d;
  d.pointer = event.id;
  d.window_px = event.position_px;
  // The press point counts only while the pointer is down, so data for a release must be built
  // before `down` is cleared.
  d.press_window_px = state.down ? state.press_px : event.position_px;
  d.delta_window_px = event.position_px - state.last_px;
  d.canvas = canvas;
  return d;
}

// Compares the old chain with the new one and calls only handlers that differ, exits first. Moving
// from a button onto its own label sends the button nothing, since it is on both chains.
void PointerDispatcher::hover(PointerState& state, const PointerInput& event,
                              const PointerHit& hit) {
  const PointerEventData data = data_for(state, event, hit.canvas);
  std::vector<Ref<Component>> now = chain_handlers(hit.object);
  auto contains = [](const std::vector<Ref<Component>>& list, const Ref<Component>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  for (auto it = state.entered.rbegin(); it != state.entered.rend(); ++it)
    if (!contains(now, *it)) call(*it, [&](PointerHandler& h) { h.on_pointer_exit(data); });
  for (const Ref<Component>& c : now)
    if (!contains(state.entered, c)) call(c, [&](PointerHandler& h) { h.on_pointer_enter(data); });
  state.entered = std::move(now);
}

void PointerDispatcher::exit_all(PointerState& state, const PointerEventData& data) {
  std::vector<Ref<Component>> entered;
  // Emptied before the calls, so a handler that leads back here cannot cause a second exit.
  entered.swap(state.entered);
  for (auto it = entered.rbegin(); it != entered.rend(); ++it)
    call(*it, [&](PointerHandler& h) { h.on_pointer_exit(data); });
}

void PointerDispatcher::down(PointerState& state, const PointerInput& event) {
  if (state.down) up(state, event.id, event);  // a lost up: end the old press first
  const PointerHit h = hit(event.position_px);
  // Hovering comes first, so a finger's enter arrives before its down.
  hover(state, event, h);
  state.down = true;
  state.press_px = event.position_px;
  state.last_px = event.position_px;
  state.press_canvas = h.canvas;
  state.dragging = false;
  // Both holders come from the same hit but may differ: on a button inside a scrolling list, the
  // button can take the press and the list the drag.
  state.press = Ref<GameObject>(nearest(h.object, Role::Press));
  state.drag = Ref<GameObject>(nearest(h.object, Role::Drag));
  const PointerEventData data = data_for(state, event, h.canvas);
  call(state.press, Role::Press, [&](PointerHandler& p) { p.on_pointer_down(data); });
  if (drags_at_once(state.drag.get())) begin_drag(state, data);
}

// When the press belongs to another object, that object gets its up now and is forgotten, so the
// later release brings it neither a second up nor a click. An object holding both keeps its press
// and can still be clicked after the drag.
void PointerDispatcher::begin_drag(PointerState& state, const PointerEventData& data) {
  state.dragging = true;
  if (state.press && state.press != state.drag) {
    call(state.press, Role::Press, [&](PointerHandler& p) { p.on_pointer_up(data); });
    state.press.reset();
  }
  call(state.drag, Role::Drag, [&](PointerHandler& p) { p.on_begin_drag(data); });
}

void PointerDispatcher::move(PointerState& state, const PointerInput& event) {
  const PointerHit h = hit(event.position_px);
  hover(state, event, h);
  if (!state.down) return;
  // Uses the canvas of the press, not the one now under the pointer, so a drag across canvases
  // keeps one coordinate system.
  const PointerEventData data = data_for(state, event, state.press_canvas);
  // Reaching the threshold is enough: with 10, a move from (100, 100) to (106, 108) covers exactly
  // 10 and begins the drag. The same event then also sends on_drag.
  if (!state.dragging && state.drag &&
      distance(event.position_px, state.press_px) >= drag_threshold_px)
    begin_drag(state, data);
  if (state.dragging) call(state.drag, Role::Drag, [&](PointerHandler& p) { p.on_drag(data); });
}

void PointerDispatcher::up(PointerState& state, PointerId pointer, const PointerInput& event) {
  if (!state.down) return;
  // Taken before any handler runs, so whether this release clicks does not depend on what
  // on_pointer_up does to the scene.
  const PointerHit h = hit(event.position_px);
  const PointerEventData data = data_for(state, event, state.press_canvas);
  // The holders are copied and the state cleared before the calls, so a handler that asks who
  // holds this pointer already sees it released.
  const Ref<GameObject> press = state.press;
  const Ref<GameObject> drag = state.drag;
  const bool dragging = state.dragging;
  state.down = false;
  state.press.reset();
  state.drag.reset();
  state.dragging = false;
  call(press, Role::Press, [&](PointerHandler& p) { p.on_pointer_up(data); });
  // `press` is tested again because its object may be gone after on_pointer_up.
  if (press && on_chain(h.object, press.get()))
    call(press, Role::Press, [&](PointerHandler& p) { p.on_pointer_click(data); });
  if (dragging) call(drag, Role::Drag, [&](PointerHandler& p) { p.on_end_drag(data); });
  // A finger that lifts is gone; the mouse stays where it is and keeps hovering.
  if (pointer == kMousePointer)
    hover(state, event, hit(event.position_px));
  else
    exit_all(state, data);
}

}  // namespace tiltaim
