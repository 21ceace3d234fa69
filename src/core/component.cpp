/*
 * Keeps a component's enabled flag and passes its live state and routines to the runtime of its
 * object.
 */
#include "core/component.h"

#include "core/game_object.h"
#include "core/runtime.h"

namespace tiltaim {

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before waking, only the flag is stored. Afterwards the object's activity counts too: enabling
  // under an inactive parent passes false.
  if (object_ && woken_)
    object_->runtime().set_live(*this, enabled && object_->active_in_hierarchy() && !destroying_);
}

bool Component::is_active_and_enabled() const {
  return live_;
}

std::string Component::description() const {
  std::string d = object_ ? object_->name() : std::string("?");
  d += " (";
  d += type_name();
  d += ")";
  return d;
}

RoutineId Component::start_routine(Routine routine) {
  return object_->runtime().start_routine(*this, std::move(routine));
}

void Component::stop_routine(RoutineId id) {
  object_->runtime().stop_routine(id);
}

void Component::stop_all_routines() {
  object_->runtime().stop_routines_of(*this);
}

}  // namespace tiltaim
