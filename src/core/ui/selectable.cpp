/*
 * Counts the pointers inside and held down, derives one state from the counts and interactable,
 * and writes that state's tint to the target graphic.
 */
#include "core/ui/selectable.h"

#include "core/game_object.h"

namespace tiltaim {

SelectionState Selectable::state() const {
  if (!interactable) return SelectionState::Disabled;
  // A held pointer that has slid off leaves the inside count at 0, so the state is Normal.
  if (pointers_down_ > 0 && pointers_inside_ > 0) return SelectionState::Pressed;
  if (pointers_inside_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::on_pointer_enter(const PointerEventData&) {
  ++pointers_inside_;
  apply_tint();
}

void Selectable::on_pointer_exit(const PointerEventData&) {
  // The floor matters after on_disable has cleared the count: at -1, the next enter would not
  // highlight.
  if (pointers_inside_ > 0) --pointers_inside_;
  apply_tint();
}

void Selectable::on_pointer_down(const PointerEventData&) {
  ++pointers_down_;
  apply_tint();
}

void Selectable::on_pointer_up(const PointerEventData&) {
  if (pointers_down_ > 0) --pointers_down_;
  apply_tint();
}

void Selectable::on_wake() {
  if (!target_graphic) target_graphic = Ref<Graphic>(game_object().get_component<Graphic>());
  apply_tint();
}

void Selectable::on_disable() {
  // A hidden widget gets no exit or up; it shows as normal when it comes back.
  pointers_inside_ = 0;
  pointers_down_ = 0;
  apply_tint();
}

void Selectable::apply_tint() {
  if (Graphic* g = target_graphic.get()) g->state_tint = colours.of(state());
}

}  // namespace tiltaim
