#pragma once
// One-instance component base: one registered instance per derived type T. Derive as
// `class UIGameClientScreen : public Singleton<UIGameClientScreen>`; a derived class that
// overrides on_wake calls Singleton<T>::on_wake() first.

#include <string>

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"
#include "core/log.h"
#include "core/runtime.h"

namespace tiltaim {

template <class T>
class Singleton : public Component {
 public:
  // The registered instance, found in the loaded objects first if needed; nullptr (with an
  // error line) when no active T exists.
  static T* Instance() {
    if (T* t = instance_ref().get()) return t;
    T* found = Runtime::exists() ? Runtime::current().template find_first_active<T>() : nullptr;
    if (!found) {
      log_error("Singleton <" + std::string(T::kTypeName) + "> does not exists in the hierarchy.");
      return nullptr;
    }
    instance_ref() = Ref<T>(found);
    return found;
  }

 protected:
  void on_wake() override {
    T* self = static_cast<T*>(this);
    T* registered = instance_ref().get();
    if (registered && registered != self) {
      log_error(description() + " You have two singletons of the same type in the hierarchy");
      game_object().runtime().destroy(game_object());
      return;
    }
    instance_ref() = Ref<T>(self);
  }

 private:
  static Ref<T>& instance_ref() {
    static Ref<T> instance;
    return instance;
  }
};

}  // namespace tiltaim
