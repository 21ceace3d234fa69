#pragma once
// The definition of a state machine that an Animator runs: named states, each playing a clip (or
// none), and transitions between them. Build it once in code and share it between animators; it
// must not change while animators use it.
//
// A transition fires when all of its conditions hold: its trigger is set (when it names one) and,
// for an exit transition, the state's clip has ended (normalized time 1 or more; at once for a
// state without a clip or with a zero-length one). Firing consumes the trigger. Transitions are
// instant (no blending). Each frame at most one fires: transitions from any state first, then
// those from the current state, each group in the order it was added. A transition from any state
// may lead to the current state, which restarts it.
//
// Supported: triggers, exit-time transitions, any-state transitions. Not supported: blending,
// layers, float/int/bool parameters, per-state speed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/animation_clip.h"

namespace tiltaim {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // nullptr: the state animates nothing
};

// Whether a transition also waits for the end of the current state's clip.
enum class ExitTime { No, AtClipEnd };

struct AnimatorTransition {
  static constexpr int any_state = -1;
  int from = any_state;  // state index, or any_state
  int to = 0;            // state index
  std::string trigger;   // empty: no trigger needed
  ExitTime exit_time = ExitTime::No;
};

class AnimatorController {
 public:
  // The first state added is the default one, where an animator starts. A name that is already
  // taken is refused with an error line; returns whether the state was added.
  bool add_state(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr);
  // From `from` to `to` once `trigger` is set.
  bool add_transition(std::string_view from, std::string trigger, std::string_view to);
  // From whichever state is current to `to` once `trigger` is set.
  bool add_any_state_transition(std::string trigger, std::string_view to);
  // From `from` to `to` once from's clip has ended (and, when one is named, `trigger` is set).
  bool add_exit_transition(std::string_view from, std::string_view to, std::string trigger = {});

  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  // Index of the state of that name, or -1.
  int find_state(std::string_view name) const;
  // Whether any transition waits for that trigger.
  bool uses_trigger(std::string_view trigger) const;

 private:
  // The index of a state a transition names; -1 (with an error line) when there is none.
  int transition_end(std::string_view name) const;
  bool add(int from, std::string_view to, std::string trigger, ExitTime exit_time);

  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
};

}  // namespace tiltaim
