/*
 * Builds the state and transition lists that animators read. Names are resolved to indices as each
 * transition is added, so a running animator compares integers; those indices stay valid because
 * states are only appended. States must therefore be added before the transitions that name them.
 * A refused call logs an error, returns false and leaves both lists as they were.
 */
#include "core/ui/animator_controller.h"

#include "core/log.h"

namespace tiltaim {

bool AnimatorController::add_state(std::string name, std::shared_ptr<const AnimationClip> clip) {
  // find_state returns the first match, so a second state of the same name could never be reached
  // by name.
  if (find_state(name) >= 0) {
    log_error("animator controller: a second state named \"" + name +
              "\" was refused; give every state its own name");
    return false;
  }
  states_.push_back({std::move(name), std::move(clip)});
  return true;
}

bool AnimatorController::add_transition(std::string_view from, std::string trigger,
                                        std::string_view to) {
  // An empty trigger is stored as "no trigger needed", which together with ExitTime::No would
  // leave the transition without any condition.
  if (trigger.empty()) {
    log_error("animator controller: the transition from \"" + std::string(from) + "\" to \"" +
              std::string(to) +
              "\" needs a trigger name; use add_exit_transition for one that waits for the "
              "clip's end");
    return false;
  }
  const int from_index = transition_end(from);
  // An unknown `from` stops here, so when both names are wrong only the first is reported.
  return from_index >= 0 && add(from_index, to, std::move(trigger), ExitTime::No);
}

bool AnimatorController::add_any_state_transition(std::string trigger, std::string_view to) {
  if (trigger.empty()) {
    // Without a trigger it would fire in every frame and hold the animator at the start of `to`.
    log_error("animator controller: the transition from any state to \"" + std::string(to) +
              "\" needs a trigger name");
    return false;
  }
  return add(AnimatorTransition::any_state, to, std::move(trigger), ExitTime::No);
}

bool AnimatorController::add_exit_transition(std::string_view from, std::string_view to,
                                             std::string trigger) {
  const int from_index = transition_end(from);
  // An empty trigger is accepted here because the clip's end is already a condition.
  return from_index >= 0 && add(from_index, to, std::move(trigger), ExitTime::AtClipEnd);
}

int AnimatorController::transition_end(std::string_view name) const {
  const int index = find_state(name);
  if (index < 0)
    log_error("animator controller: a transition names the state \"" + std::string(name) +
              "\", which does not exist; add the state before its transitions");
  return index;
}

// Resolves only `to`; `from` must already be a valid state index or any_state.
bool AnimatorController::add(int from, std::string_view to, std::string trigger,
                             ExitTime exit_time) {
  const int to_index = transition_end(to);
  if (to_index < 0) return false;
  transitions_.push_back({from, to_index, std::move(trigger), exit_time});
  return true;
}

int AnimatorController::find_state(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Looks at the transitions of all states, so a trigger used only by another state is accepted and
// can wait until that state is current.
bool AnimatorController::uses_trigger(std::string_view trigger) const {
  for (const AnimatorTransition& t : transitions_)
    if (t.trigger == trigger) return true;
  return false;
}

}  // namespace tiltaim
