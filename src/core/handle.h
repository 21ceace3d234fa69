#pragma once
// Checked references. Objects and components that can be destroyed derive from Trackable; a
// Ref<T> to one reads as absent (nullptr, false) once it has been destroyed, instead of dangling.
// An empty Ref is the "not set" value. A Ref never keeps its target alive.

#include <memory>
#include <type_traits>

namespace tiltaim {

struct LifeToken {
  bool alive = true;
};

class Trackable {
 public:
  Trackable() = default;
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() { life_->alive = false; }

  const std::shared_ptr<LifeToken>& life_token() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
    if (target) {
      ptr_ = target;
      life_ = target->life_token();
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) life_ = other.token();
  }

  // The target, or nullptr when it was never set or has been destroyed.
  T* get() const {
    const auto life = life_.lock();
    return (life && life->alive) ? ptr_ : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { *this = Ref(); }

  // Same target (two absent references are equal).
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  const std::weak_ptr<LifeToken>& token() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// A Ref that downcasts; empty when the target is absent or of another type.
template <class To, class From>
Ref<To> ref_cast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace tiltaim
