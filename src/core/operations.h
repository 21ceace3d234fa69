#pragma once
// Public operations that scripts (and tools) call by name: "Type.Operation". An instance
// operation runs on the first active component of that type; a class-level operation needs no
// instance. Each module registers its operations once at boot.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/runtime.h"

namespace tiltaim {

using OperationArg = std::optional<std::string>;

class Operations {
 public:
  static Operations& instance();

  // An operation without an argument; called with one, it fails and does nothing.
  template <class T>
  void add(std::string_view operation, std::function<void(T&)> fn) {
    add_with_arg<T>(operation, [fn = std::move(fn)](T& target, const OperationArg& arg) {
      if (arg) return no_argument_error(*arg);
      fn(target);
      return VoidResult();
    });
  }
  // An operation that reads its argument itself (see the arg_* helpers) and says when it is bad.
  template <class T>
  void add_with_arg(std::string_view operation,
                    std::function<VoidResult(T&, const OperationArg&)> fn) {
    add_erased(T::kTypeName, operation, RunsOn::Instance,
               [fn = std::move(fn)](Component* c, const OperationArg& a) {
                 return fn(*static_cast<T*>(c), a);
               });
  }
  // The same for class-level operations.
  void add_class(std::string_view type, std::string_view operation, std::function<void()> fn);
  void add_class_with_arg(std::string_view type, std::string_view operation,
                          std::function<VoidResult(const OperationArg&)> fn);

  bool known(std::string_view qualified_name) const;
  // Runs the operation. Fails, naming it, when there is no such operation, no active instance to
  // run it on, or its argument is bad.
  VoidResult call(std::string_view qualified_name, const OperationArg& arg);

 private:
  using Erased = std::function<VoidResult(Component*, const OperationArg&)>;
  // An operation of the type's active instance, or of the type itself (class-level state).
  enum class RunsOn { Instance, Class };
  struct Entry {
    std::string type;
    RunsOn runs_on;
    Erased fn;
  };
  static VoidResult no_argument_error(const std::string& arg);
  void add_erased(std::string_view type, std::string_view operation, RunsOn runs_on, Erased fn);
  std::map<std::string, Entry, std::less<>> entries_;
};

// Argument readers; the error names what was expected.
Result<float> arg_float(const OperationArg& arg);
Result<int> arg_int(const OperationArg& arg);
Result<bool> arg_bool(const OperationArg& arg);
Result<std::string> arg_text(const OperationArg& arg);

}  // namespace tiltaim
