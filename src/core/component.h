#pragma once
// Components: behaviour bound to a game object. The runtime calls the lifecycle steps:
//   on_wake        once, when the object is first active (after the scene or template that made
//                  it has set every field);
//   on_enable / on_disable   whenever the component becomes active and enabled, or stops being;
//   on_start       once, before the component's first per-frame update;
//   on_fixed_update, on_update, on_late_update   per fixed step and per frame;
//   on_destroy     once, when the component (or its object) is destroyed, if it was woken;
//   on_application_pause(bool)   the application was paused (true) or resumed (false).
// An exception thrown out of a step is logged (once, then counted) and the loop carries on.

#include <string>
#include <string_view>

#include "core/handle.h"
#include "core/routine.h"

namespace tiltaim {

class Canvas;
class CustomPaint;
class GameObject;
class Graphic;
class MeshFilter;
class Runtime;

// Gives a component class its type name, used by the log, the one-instance base and scripts.
#define TILTAIM_COMPONENT(Name)                        \
 public:                                               \
  static constexpr std::string_view kTypeName = #Name; \
  std::string_view type_name() const override {        \
    return kTypeName;                                  \
  }

class Component : public Trackable {
 public:
  ~Component() override = default;

  virtual std::string_view type_name() const = 0;

  // This component as what the painter draws, or null: asked of every component of every shown
  // object each frame, where a type look-up per component would cost more than the drawing.
  virtual const CustomPaint* as_custom_paint() const { return nullptr; }
  virtual const Graphic* as_graphic() const { return nullptr; }
  virtual const Canvas* as_canvas() const { return nullptr; }
  virtual const MeshFilter* as_mesh_filter() const { return nullptr; }

  GameObject& game_object() const { return *object_; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool woken() const { return woken_; }
  bool started() const { return started_; }
  // Whether its destruction has begun (look-ups no longer find it).
  bool destroying() const { return destroying_; }
  // "ObjectName (TypeName)".
  std::string description() const;

  // Takes over a routine that this component's member function returned. When the routine has
  // already finished (it never waited) nothing is kept and the id is 0.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

 protected:
  Component() = default;

  virtual void on_wake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_fixed_update() {}
  virtual void on_update() {}
  virtual void on_late_update() {}
  virtual void on_destroy() {}
  virtual void on_application_pause(bool /*paused*/) {}

 private:
  friend class Runtime;
  friend class GameObject;

  GameObject* object_ = nullptr;
  size_t slot_ = 0;  // index in the runtime's component list
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool live_ = false;  // active and enabled, as last announced by on_enable/on_disable
  bool destroying_ = false;
};

}  // namespace tiltaim
