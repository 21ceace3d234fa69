/*
 * Answers which member toggles are on and switches the others off when one goes on. Toggle asks
 * any_on_besides before it goes off and calls switch_others_off after it is on. Entries that no
 * longer resolve are skipped by the queries and erased at the next add or remove.
 */
#include "core/ui/toggle_group.h"

#include <algorithm>

#include "core/ui/toggle.h"

namespace tiltaim {

Toggle* ToggleGroup::first_on() const {
  for (const Ref<Toggle>& m : members_)
    if (Toggle* t = m.get(); t && t->is_on()) return t;
  return nullptr;
}

bool ToggleGroup::any_on_besides(const Toggle& toggle) const {
  for (const Ref<Toggle>& m : members_)
    if (Toggle* t = m.get(); t && t != &toggle && t->is_on()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& m : members_)
    if (Toggle* t = m.get()) out.push_back(t);
  return out;
}

void ToggleGroup::add(Toggle& toggle) {
  std::erase_if(members_, [](const Ref<Toggle>& m) { return !m; });
  members_.push_back(Ref<Toggle>(&toggle));
}

void ToggleGroup::remove(const Toggle& toggle) {
  std::erase_if(members_, [&](const Ref<Toggle>& m) { return !m || m.get() == &toggle; });
}

// Expects keep to be a member that is already on; otherwise the last other toggle could refuse to
// go off.
void ToggleGroup::switch_others_off(const Toggle& keep, Notify notify) {
  // A handler may join or leave toggles while we walk: walk a copy.
  for (Toggle* t : members())
    if (t != &keep && t->is_on()) t->set(false, notify);
}

}  // namespace tiltaim
