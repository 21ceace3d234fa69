/*
 * Drives the frame loop and keeps the lists it runs from: objects are owned as a tree under
 * roots_, while components_ holds raw pointers in creation order and the step lists hold places in
 * it. Callbacks may create or destroy things while these lists are being walked, so destruction
 * only empties a component's entry and compact closes the gaps once a frame's phases are over.
 * Component callbacks go through invoke, which turns a throw into a counted error report. Routines
 * sit in their own list and are resumed between update and late update. Everything shares one
 * clock, time_, which step advances first.
 */
#include "core/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/log.h"
#include "core/log_limit.h"

namespace tiltaim {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(RuntimeConfig config) : config_(config), previous_(g_current) {
  time_.fixed_delta_s = config.fixed_delta_s;
  g_current = this;
}

// The order matters. Coroutine frames go first, then objects, whose on_destroy can still reach the
// states and current(); the error summary follows so that it includes errors from those callbacks.
// The states go last, just before the previous runtime becomes current again, which expects nested
// runtimes to be destroyed newest first.
Runtime::~Runtime() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Copied because destroy_object_now erases from roots_ while this loop runs.
  std::vector<GameObject*> roots;
  for (auto& r : roots_) roots.push_back(r.get());
  for (GameObject* r : roots) destroy_object_now(*r);
  log_error_summary();
  destroy_states();
  g_current = previous_;
}

Runtime& Runtime::current() {
  if (!g_current) {
    // Not an assert: a release build would go on with a null runtime.
    std::fputs(
        "fatal: no Runtime exists: construct one before using objects, routines or the state "
        "of a component class (its registry, role flag or events)\n",
        stderr);
    std::abort();
  }
  return *g_current;
}

// The number is shared by every runtime in the process, so a runtime that uses few state types can
// have empty entries in states_.
size_t Runtime::next_state_slot() {
  static size_t next = 0;  // main thread only; hands out type numbers, holds no state
  return next++;
}

void Runtime::destroy_states() {
  // Newest first; a state made while another is destroyed is destroyed too.
  while (!state_order_.empty()) {
    const size_t slot = state_order_.back();
    state_order_.pop_back();
    states_[slot].reset();
  }
}

bool Runtime::exists() {
  return g_current != nullptr;
}

// --- objects -------------------------------------------------------------------------------

GameObject& Runtime::create_object(std::string name, GameObject* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  // Taken before the move: the object stays at the same address when its unique_ptr moves into the
  // list.
  GameObject& o = *object;
  o.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(object));
  return o;
}

// Bits 0, 1 and 2 of `steps` stand for fixed update, update and late update, matching step_list: a
// value of 6 puts the component in the last two lists. Places are appended in rising order, which
// keeps each list in creation order. A component on an inactive object, outside a batch, is left
// unwoken until maybe_wake finds its object active.
void Runtime::register_component(Component& c, std::uint8_t steps) {
  c.slot_ = components_.size();
  components_.push_back(&c);
  for (std::uint8_t i = 0; i < 3; ++i)
    if (steps & (1u << i)) step_lists_[i].push_back(static_cast<std::uint32_t>(c.slot_));
  unstarted_.push_back(Ref<Component>(&c));
  if (batch_depth_ > 0) {
    pending_wake_.push_back(Ref<Component>(&c));
  } else if (c.game_object().active_in_hierarchy()) {
    wake_component(c);
  }
}

void Runtime::maybe_wake(GameObject& object) {
  if (object.destroying_) return;
  if (batch_depth_ > 0) {
    // Activity is not checked here, and a component may be queued twice; the closing batch tests
    // both activity and woken_ before it wakes anything.
    for (auto& c : object.components_)
      if (!c->woken_) pending_wake_.push_back(Ref<Component>(c.get()));
  } else {
    // Nothing below an inactive object can be active in the hierarchy, so the whole subtree is
    // skipped.
    if (!object.active_in_hierarchy()) return;
    // Index loops: waking may add components or children.
    for (size_t i = 0; i < object.components_.size(); ++i)
      if (!object.components_[i]->woken_) wake_component(*object.components_[i]);
  }
  for (size_t i = 0; i < object.children_.size(); ++i) maybe_wake(*object.children_[i]);
}

void Runtime::wake_component(Component& c) {
  if (c.woken_ || c.destroying_) return;
  // Set before the callback, so that a nested maybe_wake from on_wake does not wake the component
  // a second time. It also stays set if on_wake throws.
  c.woken_ = true;
  invoke(c, Step::Wake, [&] { c.on_wake(); });
  // Tested after on_wake, which may have disabled or destroyed the component or deactivated its
  // object; on_enable then must not run.
  if (!c.destroying_ && c.enabled_ && c.game_object().active_in_hierarchy()) set_live(c, true);
}

// Brings live_ in line with the current flags for a whole subtree. Components not yet woken are
// passed over, because wake_component makes that decision for them after on_wake.
void Runtime::refresh_live(GameObject& object) {
  const bool active = object.active_in_hierarchy() && !object.destroying_;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.woken_) set_live(c, active && c.enabled_ && !c.destroying_);
  }
  for (size_t i = 0; i < object.children_.size(); ++i) refresh_live(*object.children_[i]);
}

void Runtime::set_live(Component& c, bool live) {
  if (c.live_ == live) return;
  // Changed before the callback, so a nested call with the same value returns at once and
  // on_enable and on_disable strictly alternate.
  c.live_ = live;
  if (live)
    invoke(c, Step::Enable, [&] { c.on_enable(); });
  else
    invoke(c, Step::Disable, [&] { c.on_disable(); });
}

Runtime::BuildBatch::BuildBatch(Runtime& runtime) : runtime_(runtime) {
  ++runtime_.batch_depth_;
}

Runtime::BuildBatch::~BuildBatch() {
  // The depth is already 0 when waking begins, so a component that on_wake adds to an active
  // object wakes at once instead of joining the queue.
  if (--runtime_.batch_depth_ > 0) return;
  while (!runtime_.pending_wake_.empty()) {
    std::vector<Ref<Component>> pending;
    // The queue is swapped out because on_wake may open a batch of its own, which would add to
    // pending_wake_ during the walk.
    pending.swap(runtime_.pending_wake_);
    for (auto& ref : pending) {
      Component* c = ref.get();
      if (c && !c->woken_ && c->game_object().active_in_hierarchy()) runtime_.wake_component(*c);
    }
  }
}

void Runtime::destroy(GameObject& object, float delay_s) {
  object.destroy_requested_ = true;
  // A negative delay counts as 0. A delay of 0 is due at the current time, so the next destroy
  // phase takes it even when the time scale is 0; a positive delay does not run down while scaled
  // time stands still.
  pending_destroy_.push_back(
      {Ref<GameObject>(&object), {}, time_.time_s + std::max(0.0f, delay_s)});
}

void Runtime::destroy(Component& component, float delay_s) {
  pending_destroy_.push_back(
      {{}, Ref<Component>(&component), time_.time_s + std::max(0.0f, delay_s)});
}

void Runtime::destroy_immediate(GameObject& object) {
  destroy_object_now(object);
}

void Runtime::dont_destroy_on_load(GameObject& object) {
  // load_scene_now looks for the survival flag on roots only, so a flagged child would still go
  // with its parent.
  if (object.parent_) object.set_parent(nullptr);
  object.survives_scene_load_ = true;
}

// Runs the callbacks for a subtree without freeing anything: children go before the object's own
// components, so a parent's on_destroy can still use child objects that have already been retired.
void Runtime::teardown(GameObject& object) {
  object.destroying_ = true;
  for (size_t i = 0; i < object.children_.size(); ++i) teardown(*object.children_[i]);
  for (size_t i = 0; i < object.components_.size(); ++i) retire(*object.components_[i]);
}

void Runtime::retire(Component& c) {
  if (c.destroying_) return;
  if (c.live_) set_live(c, false);
  // Set after on_disable but before on_destroy. From here start_routine refuses new routines for
  // this component, so stop_routines_of below leaves none behind.
  c.destroying_ = true;
  if (c.woken_) invoke(c, Step::Destroy, [&] { c.on_destroy(); });
  stop_routines_of(c);
}

void Runtime::drop_slot(Component& c) {
  // The identity test makes a repeated call harmless; counting one component twice in
  // dead_components_ would make component_count too low.
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
    components_[c.slot_] = nullptr;
    ++dead_components_;
  }
}

void Runtime::destroy_object_now(GameObject& object) {
  if (object.destroying_) return;
  teardown(object);
  // Drop every component of the subtree from the frame lists.
  std::vector<GameObject*> stack{&object};
  // The whole subtree must leave components_ before its memory is freed, since the phases follow
  // those raw pointers.
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) drop_slot(*c);
    for (auto& child : o->children_) stack.push_back(child.get());
  }
  auto& from = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &object; });
  if (it != from.end()) {
    // Moved out before the erase, so the destructor runs at the end of this block, when the
    // sibling list no longer contains the object.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    from.erase(it);
  }
}

void Runtime::destroy_component_now(Component& c) {
  if (c.destroying_) return;
  retire(c);
  drop_slot(c);
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
  }
}

// Scans in creation order and asks only whether the object is active, so a disabled component can
// be returned.
Component* Runtime::find_first_active_by_type_name(std::string_view type_name) const {
  for (Component* c : components_)
    if (c && !c->destroying_ && c->type_name() == type_name &&
        c->game_object().active_in_hierarchy())
      return c;
  return nullptr;
}

size_t Runtime::component_count() const {
  return components_.size() - dead_components_;
}

size_t Runtime::object_count() const {
  size_t n = 0;
  std::vector<const GameObject*> stack;
  for (auto& r : roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    ++n;
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  return n;
}

// --- scenes --------------------------------------------------------------------------------

void Runtime::register_scene(std::string name, SceneBuilder builder) {
  scenes_[std::move(name)] = std::move(builder);
}

bool Runtime::has_scene(std::string_view name) const {
  return scenes_.find(name) != scenes_.end();
}

void Runtime::load_scene(std::string_view name) {
  if (!has_scene(name)) {
    log_error("cannot load scene \"" + std::string(name) + "\": no scene has that name");
    return;
  }
  // A later request in the same frame replaces this one; only the last name is loaded.
  requested_scene_ = std::string(name);
  scene_requested_ = true;
}

void Runtime::load_scene_now(std::string_view name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    log_error("cannot load scene \"" + std::string(name) + "\": no scene has that name");
    return;
  }
  // Collected first because destroying a root changes roots_.
  std::vector<GameObject*> doomed;
  for (auto& r : roots_)
    if (!r->survives_scene_load_) doomed.push_back(r.get());
  for (GameObject* o : doomed) destroy_object_now(*o);
  active_scene_ = it->first;
  log_info("scene loaded: " + active_scene_);
  // Copied so that the builder keeps running from its own copy even if it registers a new builder
  // under the same scene name.
  SceneBuilder builder = it->second;  // a builder may register scenes
  // Closes when the function returns, after the builder has finished, so the new components wake
  // with the scene complete and active_scene_ already set.
  BuildBatch batch(*this);
  builder(*this);
}

// --- frames --------------------------------------------------------------------------------

void Runtime::set_time_scale(float scale) {
  // Negative scales become 0: scaled time must not run backwards, because routine waits and
  // destroy timers compare against it.
  time_.time_scale = std::max(0.0f, scale);
}

template <class F>
void Runtime::invoke(Component& c, Step step, F&& f) {
  guarded_call(
      this, [&] { return step_text(c.type_name(), step); }, std::forward<F>(f));
}

std::string Runtime::step_text(std::string_view type, Step step) {
  std::string where(type);
  where += ".";
  where += step_name(step);
  return where;
}

void report_guarded_failure(Runtime* runtime, std::string_view where, std::string_view what) {
  if (runtime) {
    runtime->report_error(where, what);
  } else {
    log_error(std::string(where) + ": " + std::string(what));
  }
}

std::string_view Runtime::step_name(Step step) {
  switch (step) {
    case Step::Wake:
      return "wake";
    case Step::Enable:
      return "enable";
    case Step::Disable:
      return "disable";
    case Step::Start:
      return "start";
    case Step::FixedUpdate:
      return "fixed_update";
    case Step::Update:
      return "update";
    case Step::LateUpdate:
      return "late_update";
    case Step::Destroy:
      return "destroy";
    case Step::Pause:
      return "application_pause";
    case Step::Routine:
      return "routine";
    case Step::Hook:
      return "hook";
  }
  return "step";
}

void Runtime::run_start_phase() {
  // Only components that have not started are visited; a start may create more of them.
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Component* c = unstarted_[i].get();
    if (c && !c->started_ && c->live_ && !c->destroying_) {
      // Set before the call, so an on_start that throws is reported once and not tried again.
      c->started_ = true;
      invoke(*c, Step::Start, [&] { c->on_start(); });
    }
  }
  // Components that are not live yet stay in the list and are tried again each frame until they
  // are enabled on an active object.
  std::erase_if(unstarted_, [](const Ref<Component>& r) {
    const Component* c = r.get();
    return !c || c->started_ || c->destroying_;
  });
}

std::vector<std::uint32_t>& Runtime::step_list(Step step) {
  switch (step) {
    case Step::FixedUpdate:
      return step_lists_[0];
    case Step::Update:
      return step_lists_[1];
    default:
      return step_lists_[2];
  }
}

void Runtime::run_phase(Step step, void (Component::*method)()) {
  const std::vector<std::uint32_t>& places = step_list(step);
  // Components created during the phase start in the next frame, so the count is taken first.
  const size_t n = places.size();
  for (size_t i = 0; i < n; ++i) {
    // Places stay valid throughout a phase because compact runs only at the end of step. A
    // component destroyed earlier in the phase shows up here as nullptr.
    Component* c = components_[places[i]];
    if (c && c->started_ && c->live_) invoke(*c, step, [&] { (c->*method)(); });
  }
}

void Runtime::step(float unscaled_delta_s) {
  const float dt = std::max(0.0f, unscaled_delta_s);
  time_.unscaled_delta_s = dt;
  time_.delta_s = dt * time_.time_scale;
  time_.time_s += time_.delta_s;
  time_.unscaled_time_s += dt;
  ++time_.frame_count;

  for (size_t i = 0; i < pre_hooks_.size(); ++i) run_guarded("pre-frame hook", pre_hooks_[i]);

  run_start_phase();

  fixed_accumulator_s_ += time_.delta_s;
  int fixed_steps = 0;
  // With a 0.02 s step, 0.05 s of scaled time runs two steps and leaves about 0.01 s, giving a
  // fixed_fraction of about 0.5.
  while (fixed_accumulator_s_ >= config_.fixed_delta_s) {
    if (fixed_steps++ >= config_.max_fixed_steps_per_frame) {
      // Time still owed is dropped, not carried over: at the default limit of 10, a 0.5 s frame
      // owes 25 steps, runs 10 and forgets the rest.
      fixed_accumulator_s_ = 0.0;
      break;
    }
    fixed_accumulator_s_ -= config_.fixed_delta_s;
    ++time_.fixed_step_count;
    run_phase(Step::FixedUpdate, &Component::on_fixed_update);
    if (physics_step_) physics_step_(config_.fixed_delta_s);
  }
  time_.fixed_fraction =
      std::clamp(static_cast<float>(fixed_accumulator_s_ / config_.fixed_delta_s), 0.0f, 1.0f);

  run_phase(Step::Update, &Component::on_update);
  run_routines();
  run_phase(Step::LateUpdate, &Component::on_late_update);

  for (size_t i = 0; i < post_hooks_.size(); ++i) run_guarded("post-update hook", post_hooks_[i]);

  run_destroy_phase();

  if (scene_requested_) {
    // Cleared before loading, so a scene requested by the builder or a waking component is kept
    // for the next frame.
    scene_requested_ = false;
    load_scene_now(requested_scene_);
  }
  compact();
}

void Runtime::run_frames(int frames, float unscaled_delta_s) {
  for (int i = 0; i < frames; ++i) step(unscaled_delta_s);
}

void Runtime::run_destroy_phase() {
  if (pending_destroy_.empty()) return;
  // What is due leaves in its order; the rest closes up in place, in its order (a thousand
  // fragments wait on their timers: no copy of every entry each frame).
  std::vector<PendingDestroy> due;
  size_t kept = 0;
  for (size_t i = 0; i < pending_destroy_.size(); ++i) {
    PendingDestroy& p = pending_destroy_[i];
    if (p.due_time_s <= time_.time_s)
      due.push_back(std::move(p));
    else if (kept++ != i)
      pending_destroy_[kept - 1] = std::move(p);
  }
  pending_destroy_.erase(pending_destroy_.begin() + static_cast<std::ptrdiff_t>(kept),
                         pending_destroy_.end());
  for (auto& p : due) {
    if (GameObject* o = p.object.get())
      destroy_object_now(*o);
    else if (Component* c = p.component.get())
      destroy_component_now(*c);
  }
}

void Runtime::compact() {
  if (dead_components_ == 0) return;
  constexpr std::uint32_t kGone = ~std::uint32_t{0};
  // Renumbers the survivors in order. With components A, gone, C the new places are 0, kGone, 1,
  // so a step list of 0, 1, 2 becomes 0, 1. slot_ and all three step lists must change together
  // with components_, or a phase would call the wrong component.
  new_places_.resize(components_.size());
  size_t kept = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    new_places_[i] = c ? static_cast<std::uint32_t>(kept) : kGone;
    if (!c) continue;
    c->slot_ = kept;
    components_[kept++] = c;
  }
  components_.resize(kept);
  for (auto& places : step_lists_) {
    size_t left = 0;
    for (std::uint32_t place : places)
      if (new_places_[place] != kGone) places[left++] = new_places_[place];
    places.resize(left);
  }
  dead_components_ = 0;
}

// --- application ---------------------------------------------------------------------------

void Runtime::application_pause(bool paused) {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->live_) invoke(*c, Step::Pause, [&] { c->on_application_pause(paused); });
  }
}

void Runtime::request_quit(int exit_code) {
  // The first request decides the code: request_quit(2) followed by request_quit(0) still exits
  // with 2.
  if (!quit_requested_) exit_code_ = exit_code;
  quit_requested_ = true;
}

// --- routines ------------------------------------------------------------------------------

namespace {
// Lets end_routine recognise a coroutine that is on the call stack. Destroying a coroutine that is
// not suspended is undefined behaviour, so that one has to wait.
Routine::Handle g_resuming;  // the routine being resumed right now, if any
}

RoutineId Runtime::start_routine(Component& owner, Routine routine) {
  // From here the runtime owns the frame and must destroy it on every path.
  Routine::Handle h = routine.release();
  if (!h) return {};
  // The body has already run up to its first wait, so it may have finished or thrown before it
  // gets here. Such a routine is never listed, and the caller receives the empty id.
  if (h.done() || owner.destroying_) {
    if (h.done()) report_routine_error(owner, h);
    h.destroy();
    return {};
  }
  RoutineId id{next_routine_id_++};
  routines_.push_back({id, h, &owner});
  return id;
}

void Runtime::report_routine_error(const Component& owner, Routine::Handle h) {
  if (!h.promise().error) return;
  // Rethrows the stored exception inside the guard, so routine errors get the same text and
  // counting as errors from component callbacks.
  guarded_call(
      this, [&] { return step_text(owner.type_name(), Step::Routine); },
      [&] { std::rethrow_exception(h.promise().error); });
}

void Runtime::end_routine(RoutineEntry& r) {
  if (!r.handle) return;
  if (r.handle == g_resuming) {
    r.owner = nullptr;  // it is running: destroyed once it suspends again
  } else {
    r.handle.destroy();
    // The emptied entry stays in the list, since run_routines may be walking it by index; that
    // function erases it at the end.
    r.handle = {};
  }
}

// An unknown or finished id matches nothing, and neither does the empty id, because numbering
// starts at 1.
void Runtime::stop_routine(RoutineId id) {
  for (auto& r : routines_)
    if (r.id == id) end_routine(r);
}

void Runtime::stop_routines_of(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == &owner) end_routine(r);
}

size_t Runtime::running_routine_count() const {
  size_t n = 0;
  for (auto& r : routines_) n += r.handle ? 1 : 0;
  return n;
}

void Runtime::run_routines() {
  // Routines started by a resumed routine lie beyond this count and get their first resume in a
  // later frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!routines_[i].handle) continue;
    Routine::Handle h = routines_[i].handle;
    // A component that goes away ends its routines (retire), so a live entry has a live owner.
    Component* owner = routines_[i].owner;
    // An inactive object holds its routines back without ending them. The component's enabled flag
    // is not consulted, so routines of a disabled component carry on. A wait in seconds has an
    // absolute end time, so it may already be over when the object becomes active again.
    if (!owner->game_object().active_in_hierarchy()) continue;
    const RoutineWait& w = h.promise().wait;
    // An until_time_s of 1.05 resumes in the first frame whose scaled time is at least 1.05, even
    // if that is 1.06. A next-frame wait needs a higher frame number, so it cannot resume twice in
    // one frame.
    const bool ready = w.kind == RoutineWait::Kind::NextFrame ? time_.frame_count > w.after_frame
                       : w.kind == RoutineWait::Kind::Seconds ? time_.time_s >= w.until_time_s
                                                              : true;
    if (!ready) continue;
    g_resuming = h;
    h.resume();
    g_resuming = {};
    // The vector may have grown during the resume; index again.
    RoutineEntry& entry = routines_[i];
    if (h.done()) {
      report_routine_error(*owner, h);
      h.destroy();
      entry.handle = {};
    } else if (!entry.owner) {
      h.destroy();
      entry.handle = {};
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// --- errors --------------------------------------------------------------------------------

void Runtime::report_error(std::string_view where, std::string_view what) {
  std::string key(where);
  key += ": ";
  key += what;
  // Counts are kept per full text, so the same message from two component types is counted
  // separately.
  const std::int64_t n = ++error_counts_[key];
  if (!is_logged_occurrence(static_cast<std::uint64_t>(n))) return;
  log_error(n == 1 ? key : key + " (repeated " + std::to_string(n) + " times)");
}

// The key must be put together exactly as in report_error, or the lookup finds nothing and returns
// 0.
std::int64_t Runtime::error_count(std::string_view where, std::string_view what) const {
  std::string key(where);
  key += ": ";
  key += what;
  auto it = error_counts_.find(key);
  return it == error_counts_.end() ? 0 : it->second;
}

void Runtime::log_error_summary() {
  // Errors seen once were already logged in full. Clearing the counts makes a later occurrence log
  // as a first one again.
  for (auto& [key, n] : error_counts_)
    if (n > 1) log_error(key + " (" + std::to_string(n) + " times in all)");
  error_counts_.clear();
}

}  // namespace tiltaim
