#pragma once
// The runtime: objects, components, routines, time and scenes of one process, run on the main
// thread. One frame (Runtime::step) runs these phases in this order:
//   1. time advances by the frame's duration (scaled by the time scale);
//   2. pre-frame hooks (input, network dispatch, scripts) run;
//   3. start: every active and enabled component that has not started gets on_start;
//   4. fixed steps: as many fixed-rate steps as the scaled time owes (0 while the scale is 0),
//      each calling on_fixed_update on every component and then the physics hook; what is left
//      over becomes FrameTime::fixed_fraction, the drawn frame's place between two steps;
//   5. update: on_update on every started, active and enabled component, in creation order;
//   6. routines: every routine whose wait is over resumes, in the order they were started;
//   7. late update: on_late_update, in creation order;
//   8. post-update hooks (for example the network flush) run;
//   9. deferred destruction: objects and components whose destruction is due are destroyed;
//  10. scene load: a requested scene replaces every object not marked to survive.
// Components created during a frame start in the next frame. Waking happens as soon as an object
// is active, except while a build batch (scene or template) is open: then it happens when the
// batch closes, after every field has been set.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/component.h"
#include "core/game_object.h"
#include "core/routine.h"
#include "core/time.h"

namespace tiltaim {

class Runtime;
using SceneBuilder = std::function<void(Runtime&)>;

struct RuntimeConfig {
  float fixed_delta_s = 0.02f;  // fixed-rate step length, scaled seconds
  // At most this many fixed steps run in one frame, so a stalled frame does not snowball.
  int max_fixed_steps_per_frame = 10;
};

enum class Step {
  Wake,
  Enable,
  Disable,
  Start,
  FixedUpdate,
  Update,
  LateUpdate,
  Destroy,
  Pause,
  Routine,
  Hook
};

class Runtime;

// The one guard around code whose throw must not end the caller's work (a component step, a
// hook, a handler run for one packet, a press that must still be followed by its release): runs
// `f`; an exception becomes `runtime`'s error report (report_error) under the name `where`
// gives, or a log line when there is no runtime. `where` is text, or a callable that makes the
// text, called only when `f` threw (the networking layer guards every packet). True when `f`
// returned normally.
template <class Where, class F>
bool guarded_call(Runtime* runtime, const Where& where, F&& f);
void report_guarded_failure(Runtime* runtime, std::string_view where, std::string_view what);

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process (the most recently constructed one that is still alive). Without
  // one the process stops with a message saying to construct a Runtime first: everything a design
  // calls process-wide lives in the runtime (see state), so there is nothing to fall back on.
  static Runtime& current();
  static bool exists();

  // --- state owned by the runtime ---
  // This runtime's one T. What a design calls "process-wide" or "class-level" (a registry, the
  // role flag, the events a class raises) is a T here: it lasts across scene loads, as long as
  // the runtime, and two runtimes side by side (every test) never share it. Made
  // (value-initialised) on first use; destroyed with the runtime after every object, newest
  // first, so a component's on_destroy still reaches it and no subscription outlives it.
  template <class T>
  T& state() {
    const size_t slot = state_slot<T>();
    if (slot >= states_.size()) states_.resize(slot + 1);
    if (!states_[slot]) {
      states_[slot] = std::make_unique<StateBox<T>>();
      state_order_.push_back(slot);
    }
    return static_cast<StateBox<T>&>(*states_[slot]).value;
  }
  // The current runtime's T (see current and state).
  template <class T>
  static T& current_state() {
    return current().state<T>();
  }

  // --- objects ---
  // A new active root object (or child of `parent`).
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  // Destroys at the end of the frame, or once `delay_s` seconds of scaled time have passed.
  void destroy(GameObject& object, float delay_s = 0.0f);
  void destroy(Component& component, float delay_s = 0.0f);
  // Destroys now. NOTE: never call it on an object whose steps are running up the stack.
  void destroy_immediate(GameObject& object);
  // Marks an object to survive scene loads; a child is first moved to the root level.
  void dont_destroy_on_load(GameObject& object);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // While a batch is open, waking of new objects waits until the outermost batch closes.
  class BuildBatch {
   public:
    explicit BuildBatch(Runtime& runtime);
    ~BuildBatch();
    BuildBatch(const BuildBatch&) = delete;
    BuildBatch& operator=(const BuildBatch&) = delete;

   private:
    Runtime& runtime_;
  };

  // --- queries ---
  // The first component of type T, in creation order, whose object is active in the hierarchy.
  template <class T>
  T* find_first_active() const {
    for (Component* c : components_)
      if (c && !c->destroying_ && c->game_object().active_in_hierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  Component* find_first_active_by_type_name(std::string_view type_name) const;
  size_t component_count() const;
  size_t object_count() const;

  // --- scenes ---
  void register_scene(std::string name, SceneBuilder builder);
  bool has_scene(std::string_view name) const;
  // Requests a load at the end of the current frame (phase 10). Unknown names are logged.
  void load_scene(std::string_view name);
  // Loads now; used at boot and by tests, never from inside a component's step.
  void load_scene_now(std::string_view name);
  const std::string& active_scene() const { return active_scene_; }

  // --- time and frames ---
  const FrameTime& time() const { return time_; }
  void set_time_scale(float scale);
  // Runs one frame lasting `unscaled_delta_s` real seconds.
  void step(float unscaled_delta_s);
  // Deterministic stepping driver for tests: `frames` frames of `unscaled_delta_s` each.
  void run_frames(int frames, float unscaled_delta_s);

  // Hooks run once per frame before the start phase / after late update, in registration order.
  void add_pre_frame_hook(std::function<void()> hook) { pre_hooks_.push_back(std::move(hook)); }
  void add_post_update_hook(std::function<void()> hook) { post_hooks_.push_back(std::move(hook)); }
  // Called after each fixed step with the fixed step length, for physics.
  void set_physics_step(std::function<void(float)> step) { physics_step_ = std::move(step); }

  // --- application ---
  // Delivers on_application_pause to every active component.
  void application_pause(bool paused);
  void request_quit(int exit_code = 0);
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  // --- routines ---
  RoutineId start_routine(Component& owner, Routine routine);
  void stop_routine(RoutineId id);
  void stop_routines_of(const Component& owner);
  size_t running_routine_count() const;

  // Runs `f`, turning an exception into report_error(where, ...); see guarded_call. Hooks and
  // the network dispatch run through it, so a failing backend call never ends the frame loop.
  template <class Where, class F>
  bool run_guarded(const Where& where, F&& f) {
    return guarded_call(this, where, std::forward<F>(f));
  }

  // --- errors raised by component steps ---
  // Logs the first occurrence of an error; repeats of the same text are counted, and reported
  // again only at 10, 100, 1000... occurrences and in the summary at shutdown.
  void report_error(std::string_view where, std::string_view what);
  std::int64_t error_count(std::string_view where, std::string_view what) const;
  void log_error_summary();

 private:
  friend class GameObject;
  friend class Component;
  friend struct NextFrameAwaiter;
  friend struct WaitSecondsAwaiter;

  struct RoutineEntry {
    RoutineId id;
    Routine::Handle handle;
    Component* owner;  // nullptr once stopped while it was running
  };
  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    float due_time_s;
  };

  void register_component(Component& component, std::uint8_t steps);
  void maybe_wake(GameObject& object);
  void wake_component(Component& component);
  void refresh_live(GameObject& object);
  void set_live(Component& component, bool live);
  void destroy_object_now(GameObject& object);
  void destroy_component_now(Component& component);
  // Disable, on_destroy and routines of a component that is going away; idempotent.
  void retire(Component& component);
  // Takes a component out of the frame lists (they are compacted at the end of the frame).
  void drop_slot(Component& component);
  static std::string step_text(std::string_view type, Step step);  // "Type.step"
  void report_routine_error(const Component& owner, Routine::Handle handle);
  void end_routine(RoutineEntry& entry);
  void run_phase(Step step, void (Component::*method)());
  std::vector<std::uint32_t>& step_list(Step step);
  void teardown(GameObject& object);
  void run_start_phase();
  void run_routines();
  void run_destroy_phase();
  void compact();
  template <class F>
  void invoke(Component& c, Step step, F&& f);
  static std::string_view step_name(Step step);

  struct StateBoxBase {
    virtual ~StateBoxBase() = default;
  };
  template <class T>
  struct StateBox final : StateBoxBase {
    T value{};
  };
  // A number per state type, the same in every runtime: its place in states_.
  template <class T>
  static size_t state_slot() {
    static const size_t slot = next_state_slot();
    return slot;
  }
  static size_t next_state_slot();
  void destroy_states();

  RuntimeConfig config_;
  FrameTime time_;
  double fixed_accumulator_s_ = 0.0;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;  // creation order; nullptr for destroyed ones
  // For each per-frame step (fixed update, update, late update), the places in components_ of the
  // components with code of their own for it, in creation order.
  std::vector<std::uint32_t> step_lists_[3];
  std::vector<std::uint32_t> new_places_;  // compact()'s scratch: old place to new
  size_t dead_components_ = 0;
  std::vector<Ref<Component>> unstarted_;  // creation order
  std::vector<RoutineEntry> routines_;
  std::uint64_t next_routine_id_ = 1;
  std::vector<PendingDestroy> pending_destroy_;
  std::vector<Ref<Component>> pending_wake_;
  int batch_depth_ = 0;
  std::map<std::string, SceneBuilder, std::less<>> scenes_;
  std::string active_scene_;
  std::string requested_scene_;
  bool scene_requested_ = false;
  std::vector<std::function<void()>> pre_hooks_;
  std::vector<std::function<void()>> post_hooks_;
  std::function<void(float)> physics_step_;
  bool quit_requested_ = false;
  int exit_code_ = 0;
  std::unordered_map<std::string, std::int64_t> error_counts_;
  std::vector<std::unique_ptr<StateBoxBase>> states_;  // by state_slot; empty until first use
  std::vector<size_t> state_order_;                    // slots in the order they were made
  Runtime* previous_ = nullptr;
};

template <class Where, class F>
bool guarded_call(Runtime* runtime, const Where& where, F&& f) {
  const auto name = [&]() -> std::string {
    if constexpr (std::is_invocable_v<const Where&>)
      return std::string(where());
    else
      return std::string(where);
  };
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    report_guarded_failure(runtime, name(), e.what());
  } catch (...) {
    report_guarded_failure(runtime, name(), "unknown exception");
  }
  return false;
}

}  // namespace tiltaim
