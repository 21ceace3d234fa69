#pragma once
// Runs an AnimatorController on an object: keeps the current state and its play time, takes
// transitions when their triggers are set or their clips end, and writes the current clip's pose
// onto the object and its named descendants.
//
// Per frame, in the late update (so triggers set by any update or routine of the frame count in
// that frame): the play time advances by the frame's scaled duration (nothing moves while the
// time scale is 0), the current pose is written, then at most one transition is taken and the new
// state's pose at its start is written at once.
//
// Triggers stay set until a transition consumes them; setting one that is already set changes
// nothing, so it is consumed once. A trigger that no transition uses is refused with a warning.
//
// NOTE: triggers set while the animator is not active and enabled (hidden, switched off, or not
// woken yet) are ignored. With the default ResetState, disabling drops the triggers and the
// current state (none is current while disabled); enabled again, the animator starts over in the
// default state. The pose it wrote stays as it was.
// NOTE: a clip that switches objects on or off runs their wake and enable steps from inside this
// animator's late update.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/ui/animator_controller.h"

namespace tiltaim {

enum class DisableBehaviour { ResetState, KeepState };

class Animator : public Component {
  TILTAIM_COMPONENT(Animator)
 public:
  DisableBehaviour disable_behaviour = DisableBehaviour::ResetState;
  // Plays on real time instead of the scaled clock: for what must move while the game clock
  // stands still (a notice shown over a paused mini-game).
  bool unscaled_time = false;

  // Starts over in the controller's default state (at once when active, otherwise when enabled);
  // set triggers are dropped. nullptr leaves the animator idle.
  void set_controller(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool is_trigger_set(std::string_view name) const;

  // Whether the current state has this name; false while no state is current.
  bool is_in_state(std::string_view name) const;
  // Empty while no state is current (no controller, or never enabled).
  const std::string& current_state_name() const;
  // Seconds: the length of the current state's clip; 0 without a clip or state.
  float current_state_length_s() const;
  // Seconds (scaled, or real with unscaled_time) the current state has played; it goes on growing
  // after a clip that plays once has ended.
  float current_state_time_s() const { return time_s_; }
  // Play time over length: 1 when a clip ends, 2 after a looping clip's second round. A state
  // without a clip, or with a zero-length one, reads 1 (already over).
  float normalized_time() const;

  // Enters a state at its start now, like a transition without conditions. An unknown name is
  // refused with an error line.
  bool play(std::string_view state_name);

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_late_update() override;

 private:
  void enter(int state);
  // The controller's first state, when there is a controller with states.
  void enter_default_state();
  // No state current, no triggers set.
  void leave_state();
  void write_pose();
  int pick_transition() const;

  std::shared_ptr<const AnimatorController> controller_;
  int state_ = -1;  // index in the controller's states, -1: none
  float time_s_ = 0.0f;
  std::vector<std::string> triggers_;
  std::vector<std::string> warned_triggers_;  // unknown names reported once each
};

}  // namespace tiltaim
