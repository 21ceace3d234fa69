#pragma once
// One-instance component base: one registered instance per derived type T and runtime (the
// registration is held by the runtime). Derive as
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
  // The current runtime's registered instance, found in the loaded objects first if needed;
  // nullptr (with an error line) when no active T exists.
  static T* Instance() {
    Runtime& runtime = Runtime::current();
    Ref<T>& registered = instance_ref(runtime);
    if (T* t = registered.get()) return t;
    T* found = runtime.template find_first_active<T>();
    if (!found) {
      log_error("Singleton <" + std::string(T::kTypeName) + "> does not exists in the hierarchy.");
      return nullptr;
    }
    registered = Ref<T>(found);
    return found;
  }

 protected:
  void on_wake() override {
    T* self = static_cast<T*>(this);
    Ref<T>& slot = instance_ref(game_object().runtime());
    T* registered = slot.get();
    if (registered && registered != self) {
      log_error(description() + " You have two singletons of the same type in the hierarchy");
      game_object().runtime().destroy(game_object());
      return;
    }
    slot = Ref<T>(self);
  }

 private:
  struct Registration {
    Ref<T> instance;
  };
  static Ref<T>& instance_ref(Runtime& runtime) { return runtime.state<Registration>().instance; }
};

}  // namespace tiltaim
