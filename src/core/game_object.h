#pragma once
// Game objects: named nodes of a tree with ordered children, an active flag, a local transform
// and components. The runtime owns root objects; every object owns its children and components.
// Create objects through Runtime::create_object or GameObject::create_child, never directly.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/component.h"
#include "core/handle.h"
#include "core/transform.h"

namespace tiltaim {

class Runtime;
struct StepBlend;

enum class IncludeInactive { No, Yes };

// The per-frame steps (on_fixed_update, on_update, on_late_update) as bits: the ones a component
// class has code of its own for, so the runtime's phases visit only those components (a field of
// blocks and fragments has thousands of components, most with nothing to do in most steps).
enum StepBits : std::uint8_t {
  kFixedUpdateStep = 1,
  kUpdateStep = 2,
  kLateUpdateStep = 4,
  kEveryStep = 7,
};

// The steps T, or a class between it and Component, declares (derived only to reach the
// protected names; never constructed).
template <class T>
struct OwnStepsProbe : T {
  template <class Member>
  static constexpr std::uint8_t own(std::uint8_t bit) {
    return std::is_same_v<Member, void (Component::*)()> ? 0 : bit;
  }
  static constexpr std::uint8_t bits =
      own<decltype(&OwnStepsProbe::on_fixed_update)>(kFixedUpdateStep) |
      own<decltype(&OwnStepsProbe::on_update)>(kUpdateStep) |
      own<decltype(&OwnStepsProbe::on_late_update)>(kLateUpdateStep);
};

template <class T>
constexpr std::uint8_t own_steps() {
  if constexpr (std::is_final_v<T>)
    return kEveryStep;  // cannot be looked into: visited in every step
  else
    return OwnStepsProbe<T>::bits;
}

class GameObject : public Trackable {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  Runtime& runtime() const { return *runtime_; }

  // --- tree ---
  GameObject* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  GameObject& child(size_t index) const { return *children_.at(index); }
  // Appends a new active child.
  GameObject& create_child(std::string name);
  // Moves this object to the end of `new_parent`'s children (nullptr: to the root level).
  void set_parent(GameObject* new_parent);
  // Depth-first search of the descendants (not this object) by name; nullptr when absent.
  GameObject* find_descendant(std::string_view name) const;

  // --- activity ---
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);

  // Index of a named layer of the project settings (core/project_settings.h); 0 is "Default".
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // The last physics step's move of this object, to draw it between steps
  // (core/physics/step_blend.h); set by the object's body while the body is live.
  const StepBlend* step_blend() const { return step_blend_; }
  void set_step_blend(const StepBlend* blend) { step_blend_ = blend; }

  // --- components ---
  template <class T, class... A>
  T& add_component(A&&... args);

  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }

  // This object first, then its descendants depth-first in child order.
  template <class T>
  T* get_component_in_children(IncludeInactive inactive = IncludeInactive::No) const {
    if (inactive == IncludeInactive::No && !active_in_hierarchy()) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->get_component_in_children<T>(inactive)) return t;
    return nullptr;
  }

  template <class T>
  void get_components_in_children(std::vector<T*>& out,
                                  IncludeInactive inactive = IncludeInactive::No) const {
    if (inactive == IncludeInactive::No && !active_in_hierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (const auto& child : children_) child->get_components_in_children(out, inactive);
  }

  template <class T>
  size_t count_components() const {
    size_t n = 0;
    for (const auto& c : components_) n += dynamic_cast<T*>(c.get()) && !c->destroying_ ? 1 : 0;
    return n;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Whether this object survives scene loads (see Runtime::dont_destroy_on_load).
  bool survives_scene_load() const { return survives_scene_load_; }
  // Whether destruction of this object has been asked for and is due at the end of a frame.
  bool destroy_requested() const { return destroy_requested_; }

 private:
  friend class Runtime;
  GameObject(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {}
  Component& attach(std::unique_ptr<Component> component, std::uint8_t steps);

  Runtime* runtime_;
  std::string name_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
  const StepBlend* step_blend_ = nullptr;
  int layer_ = 0;
  bool active_self_ = true;
  bool survives_scene_load_ = false;
  bool destroy_requested_ = false;
  bool destroying_ = false;
};

template <class T, class... A>
T& GameObject::add_component(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  return static_cast<T&>(attach(std::make_unique<T>(std::forward<A>(args)...), own_steps<T>()));
}

}  // namespace tiltaim
