#pragma once
// Public operations that scripts (and tools) call by name: "Type.Operation". An instance
// operation runs on the first active component of that type; a class-level operation needs no
// instance. Each module registers its operations once at boot.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/runtime.h"

namespace tiltaim {

using OperationArg = std::optional<std::string>;

enum class CallResult { Ok, UnknownOperation, NoInstance, BadArgument };

class Operations {
 public:
  static Operations& instance();

  template <class T>
  void add(std::string_view operation, std::function<void(T&, const OperationArg&)> fn) {
    add_erased(
        T::kTypeName, operation, true,
        [fn = std::move(fn)](Component* c, const OperationArg& a) { fn(*static_cast<T*>(c), a); });
  }
  void add_class(std::string_view type, std::string_view operation,
                 std::function<void(const OperationArg&)> fn);

  bool known(std::string_view qualified_name) const;
  // Runs the operation; a std::invalid_argument from it reads as BadArgument (message in
  // `error`).
  CallResult call(std::string_view qualified_name, const OperationArg& arg, std::string* error);

 private:
  struct Entry {
    std::string type;
    bool needs_instance;
    std::function<void(Component*, const OperationArg&)> fn;
  };
  void add_erased(std::string_view type, std::string_view operation, bool needs_instance,
                  std::function<void(Component*, const OperationArg&)> fn);
  std::map<std::string, Entry, std::less<>> entries_;
};

// Argument helpers; they throw std::invalid_argument with a message naming what was expected.
float arg_float(const OperationArg& arg);
int arg_int(const OperationArg& arg);
bool arg_bool(const OperationArg& arg);
const std::string& arg_text(const OperationArg& arg);

}  // namespace tiltaim
