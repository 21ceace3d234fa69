#pragma once
// Keeps at most one of its toggles on (see toggle.h for the rules). A group does not switch a
// toggle on by itself: a group whose toggles are all off stays that way until one is switched on.
// Membership does not depend on whether a toggle is active: a toggle on a hidden screen still
// counts.

#include <vector>

#include "core/component.h"
#include "core/handle.h"
#include "core/ui/notify.h"

namespace tiltaim {

class Toggle;

class ToggleGroup : public Component {
  TILTAIM_COMPONENT(ToggleGroup)
 public:
  // When false (the default), the toggle that is on cannot be switched off directly; another one
  // must be switched on instead.
  bool allow_switch_off = false;

  bool any_on() const { return first_on() != nullptr; }
  // The toggle that is on, or nullptr.
  Toggle* first_on() const;
  // Members in the order they joined; destroyed ones are left out.
  std::vector<Toggle*> members() const;

 private:
  friend class Toggle;
  bool any_on_besides(const Toggle& toggle) const;
  void add(Toggle& toggle);
  void remove(const Toggle& toggle);
  void switch_others_off(const Toggle& keep, Notify notify);

  std::vector<Ref<Toggle>> members_;
};

}  // namespace tiltaim
