#pragma once
// Templates: "copying a template" builds a fresh object tree from a builder function. The copy
// is created as the last child of the given parent, the builder adds its components and children
// and sets their fields, and only then do the copy's components wake: the builder runs inside a
// Runtime::BuildBatch, so on_wake sees every field already set. When instantiate is called while
// an outer batch is open (a scene being built), waking waits for that batch instead.

#include <functional>
#include <string>

namespace tiltaim {

class GameObject;
class Runtime;

class ObjectTemplate {
 public:
  using Builder = std::function<void(GameObject&)>;

  // An empty template: copying it makes a bare object and logs an error.
  ObjectTemplate() = default;
  ObjectTemplate(std::string name, Builder builder)
      : name_(std::move(name)), builder_(std::move(builder)) {}

  // The name every copy is given.
  const std::string& name() const { return name_; }
  bool empty() const { return !builder_; }

  // Creates a copy under `parent` (at the root level when nullptr), after its last child, and
  // returns it. The copy is active unless the builder deactivates it; under an inactive parent
  // it wakes when it first becomes active in the hierarchy.
  GameObject& instantiate(Runtime& runtime, GameObject* parent) const;

 private:
  std::string name_;
  Builder builder_;
};

}  // namespace tiltaim
