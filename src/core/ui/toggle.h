#pragma once
// An on/off switch, optionally one of a ToggleGroup.
//
// Inside a group: switching a toggle on switches the group's other toggles off first (each one
// raising its own value-changed event with false), then raises this toggle's event with true.
// Switching the group's only toggle that is on off is refused, without an event, unless the group
// allows switching off. Joining a group while on switches the group's other toggles off.

#include "core/event.h"
#include "core/handle.h"
#include "core/ui/graphic.h"
#include "core/ui/notify.h"
#include "core/ui/selectable.h"

namespace tiltaim {

class ToggleGroup;

class Toggle : public Selectable {
  TILTAIM_COMPONENT(Toggle)
 public:
  // Raised with the new state whenever it changes through set_is_on or click.
  Event<bool> on_value_changed;
  // (A toggle that is not interactable ignores clicks; code can still set it.)
  // The check mark, shown while the toggle is on (its state_alpha is 0 while off).
  Ref<Graphic> graphic;

  bool is_on() const { return is_on_; }
  void set_is_on(bool on) { set(on, Notify::Yes); }
  // The same rules, group included, but no event is raised (the group's other toggles switch off
  // silently too).
  void set_is_on_without_notify(bool on) { set(on, Notify::No); }
  // A user's tap: flips the state, unless not interactable or not active and enabled.
  void click();

  ToggleGroup* group() const { return group_.get(); }
  // nullptr leaves the current group.
  void set_group(ToggleGroup* group);

  void on_pointer_click(const PointerEventData&) override { click(); }

 protected:
  void on_wake() override;
  void on_late_update() override;
  void on_destroy() override;

 private:
  friend class ToggleGroup;
  void set(bool on, Notify notify);
  void show_check_mark();

  bool is_on_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace tiltaim
