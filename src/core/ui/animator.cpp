/*
 * Plays the clips of a controller's states on an object and its descendants. Each late update
 * advances the state's time, writes the clip's pose, then takes at most one transition and writes
 * the new state's first pose. Triggers wait in a list until a transition uses them or the state is
 * left altogether. A state_ of 0 or more is an index into the current controller's states, and -1
 * means no state, so the two must change together.
 */
#include "core/ui/animator.h"

#include <algorithm>

#include "core/game_object.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/ui/graphic.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {
namespace {

// set_active can run handlers that disable this animator or change its controller, so callers must
// expect its state to differ afterwards.
void write_track(GameObject& target, AnimatedProperty property, Vec3 v) {
  switch (property) {
    case AnimatedProperty::LocalScale:
      target.transform().local_scale = v;
      break;
    case AnimatedProperty::AnchoredPosition:
      if (auto* r = target.get_component<RectTransform>()) r->anchored_position = {v.x, v.y};
      break;
    case AnimatedProperty::ColourAlpha:
      if (auto* g = target.get_component<Graphic>()) g->colour.a = v.x;
      break;
    case AnimatedProperty::Active:
      target.set_active(v.x >= 0.5f);
      break;
  }
}

}  // namespace

void Animator::set_controller(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // The old index and triggers mean nothing in the new controller. If the animator is inactive
  // now, on_enable enters the default state later.
  leave_state();
  if (is_active_and_enabled()) enter_default_state();
}

void Animator::set_trigger(std::string_view name) {
  if (!controller_ || !is_active_and_enabled()) return;
  if (!controller_->uses_trigger(name)) {
    // An unknown name is warned about once per animator, so a trigger set each frame does not
    // flood the log.
    if (std::find(warned_triggers_.begin(), warned_triggers_.end(), name) ==
        warned_triggers_.end()) {
      warned_triggers_.emplace_back(name);
      log_warning("Animator on " + game_object().name() + ": no transition uses the trigger \"" +
                  std::string(name) + "\"; check the trigger's name against the controller");
    }
    return;
  }
  if (!is_trigger_set(name)) triggers_.emplace_back(name);
}

void Animator::reset_trigger(std::string_view name) {
  std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::is_trigger_set(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

bool Animator::is_in_state(std::string_view name) const {
  // With no state the current name is an empty string, which an empty `name` would otherwise
  // match.
  return state_ >= 0 && current_state_name() == name;
}

const std::string& Animator::current_state_name() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  return state_ >= 0 ? controller_->states()[state_].name : none;
}

float Animator::current_state_length_s() const {
  if (state_ < 0) return 0.0f;
  const auto& clip = controller_->states()[state_].clip;
  return clip ? clip->length_s() : 0.0f;
}

// Not wrapped for a looping clip: 1.25 s into a 0.5 s clip gives 2.5. A state without a clip, or
// with one of length 0, counts as finished at once.
float Animator::normalized_time() const {
  const float length = current_state_length_s();
  return length > 0.0f ? time_s_ / length : 1.0f;
}

// Restarts the state if it is already playing and keeps pending triggers. The pose follows at the
// next late update.
bool Animator::play(std::string_view state_name) {
  const int index = controller_ ? controller_->find_state(state_name) : -1;
  if (index < 0) {
    log_error("Animator on " + game_object().name() + ": cannot play \"" + std::string(state_name) +
              "\", its controller has no state of that name");
    return false;
  }
  enter(index);
  return true;
}

void Animator::on_enable() {
  // A state kept through disabling, or chosen by play() meanwhile, carries on from its time.
  if (state_ < 0) enter_default_state();
}

void Animator::on_disable() {
  if (disable_behaviour == DisableBehaviour::ResetState) leave_state();
}

void Animator::on_late_update() {
  if (state_ < 0) return;
  // Held for the whole step: a handler run by the pose may replace the controller.
  const std::shared_ptr<const AnimatorController> controller = controller_;
  const FrameTime& time = game_object().runtime().time();
  time_s_ += unscaled_time ? time.unscaled_delta_s : time.delta_s;
  write_pose();
  // An Active track may have switched off this very object, or a handler may have changed the
  // controller; the transitions held here would then no longer fit state_.
  if (!is_active_and_enabled() || controller_ != controller || state_ < 0) return;
  const int index = pick_transition();
  if (index < 0) return;
  const AnimatorTransition& t = controller->transitions()[index];
  // Used up before entering, so one set_trigger call causes one transition. Other triggers stay
  // set.
  if (!t.trigger.empty()) reset_trigger(t.trigger);
  // Time past the end is dropped: a 0.6 s clip left at 0.65 s starts the next state at 0, not
  // 0.05.
  enter(t.to);
  write_pose();
}

void Animator::enter(int state) {
  state_ = state;
  time_s_ = 0.0f;
}

void Animator::enter_default_state() {
  if (controller_ && !controller_->states().empty()) enter(0);
}

void Animator::leave_state() {
  triggers_.clear();
  state_ = -1;
  time_s_ = 0.0f;
}

void Animator::write_pose() {
  // NOTE: no counted copy needed: on_late_update holds the controller, and with it this clip, so
  // a handler run by an Active track that replaces controller_ cannot free it.
  const AnimationClip* clip = controller_->states()[state_].clip.get();
  if (!clip) return;
  const float t = clip->clip_time_s(time_s_);
  for (const AnimationTrack& track : clip->tracks()) {
    GameObject* target =
        track.target().empty() ? &game_object() : game_object().find_descendant(track.target());
    if (target) write_track(*target, track.property(), track.sample(t));
  }
}

int Animator::pick_transition() const {
  const auto& transitions = controller_->transitions();
  const float progress = normalized_time();
  // Transitions from any state win over those of the current state, whatever their place in the
  // list; within each group the first match wins.
  for (const int from : {AnimatorTransition::any_state, state_}) {
    for (size_t i = 0; i < transitions.size(); ++i) {
      const AnimatorTransition& t = transitions[i];
      if (t.from != from) continue;
      if (!t.trigger.empty() && !is_trigger_set(t.trigger)) continue;
      // A trigger set before the clip ends stays set, so the transition is taken in the first
      // update that reaches the end.
      if (t.exit_time == ExitTime::AtClipEnd && progress < 1.0f) continue;
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace tiltaim
