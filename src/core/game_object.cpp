/*
 * Changes the object tree and reports to the runtime what follows from it. An object is owned by
 * its parent's children_ or by the runtime's roots_, while parent_ is only a pointer back.
 * Activity depends on the ancestors, so set_active and set_parent both finish with maybe_wake and
 * refresh_live.
 */
#include "core/game_object.h"

#include <algorithm>
#include <cassert>

#include "core/runtime.h"

namespace tiltaim {

GameObject::~GameObject() = default;

GameObject& GameObject::create_child(std::string name) {
  return runtime_->create_object(std::move(name), this);
}

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_self_) return false;
  return true;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  runtime_->maybe_wake(*this);
  runtime_->refresh_live(*this);
}

void GameObject::set_parent(GameObject* new_parent) {
  if (new_parent == parent_) return;
  // Finding this object above new_parent means a cycle; with asserts compiled out, the return
  // leaves the tree unchanged.
  for (const GameObject* o = new_parent; o; o = o->parent_) {
    assert(o != this && "set_parent would make an object its own ancestor");
    if (o == this) return;
  }
  auto& from = parent_ ? parent_->children_ : runtime_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out first, so erasing the slot does not destroy the object.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  parent_ = new_parent;
  auto& to = new_parent ? new_parent->children_ : runtime_->roots_;
  to.push_back(std::move(self));
  runtime_->maybe_wake(*this);
  runtime_->refresh_live(*this);
}

// A match deep under an earlier child wins over a later direct child.
GameObject* GameObject::find_descendant(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (GameObject* found = child->find_descendant(name)) return found;
  }
  return nullptr;
}

Component& GameObject::attach(std::unique_ptr<Component> component, std::uint8_t steps) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  runtime_->register_component(c, steps);
  return c;
}

}  // namespace tiltaim
