#include "core/ui/toggle.h"

#include "core/ui/toggle_group.h"

namespace tiltaim {

void Toggle::click() {
  if (!interactable || !is_active_and_enabled()) return;
  set_is_on(!is_on_);
}

void Toggle::set(bool on, Notify notify) {
  if (on == is_on_) return;
  ToggleGroup* group = group_.get();
  if (!on && group && !group->allow_switch_off && !group->any_on_besides(*this)) return;
  is_on_ = on;
  show_check_mark();
  // This one is on before the others go off, so none of them is refused as the last one on.
  if (on && group) group->switch_others_off(*this, notify);
  if (notify == Notify::Yes) on_value_changed.raise(on);
}

void Toggle::set_group(ToggleGroup* group) {
  if (group_.get() == group) return;
  if (ToggleGroup* old = group_.get()) old->remove(*this);
  group_ = Ref<ToggleGroup>(group);
  if (!group) return;
  group->add(*this);
  if (is_on_) group->switch_others_off(*this, Notify::Yes);
}

void Toggle::show_check_mark() {
  if (Graphic* g = graphic.get()) g->state_alpha = is_on_ ? 1.0f : 0.0f;
}

void Toggle::on_wake() {
  Selectable::on_wake();
  show_check_mark();
}

void Toggle::on_late_update() {
  Selectable::on_late_update();
  // The check mark may be assigned after the state was set.
  show_check_mark();
}

void Toggle::on_destroy() {
  if (ToggleGroup* group = group_.get()) group->remove(*this);
}

}  // namespace tiltaim
