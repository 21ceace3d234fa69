/*
 * Keeps a table of callable operations under "Type.operation" keys and runs them by name with an
 * optional text argument. The add functions wrap each handler into one erased form; call looks up
 * the entry, finds a target if the entry needs one, and runs it. The arg_ converters turn the text
 * into typed values for handlers, and their errors leave out the operation's name because call
 * puts it in front.
 */
#include "core/operations.h"

#include "core/number_text.h"

namespace tiltaim {

Operations& Operations::instance() {
  static Operations ops;
  return ops;
}

VoidResult Operations::no_argument_error(const std::string& arg) {
  return Error{"takes no argument, got \"" + arg + "\""};
}

// Type "Door" with operation "open" is stored as "Door.open". Adding the same pair again replaces
// the earlier entry.
void Operations::add_erased(std::string_view type, std::string_view operation, RunsOn runs_on,
                            Erased fn) {
  std::string key(type);
  key += ".";
  key += operation;
  entries_[key] = {std::string(type), runs_on, std::move(fn)};
}

void Operations::add_class(std::string_view type, std::string_view operation,
                           std::function<void()> fn) {
  add_class_with_arg(type, operation, [fn = std::move(fn)](const OperationArg& arg) {
    if (arg) return no_argument_error(*arg);
    fn();
    return VoidResult();
  });
}

void Operations::add_class_with_arg(std::string_view type, std::string_view operation,
                                    std::function<VoidResult(const OperationArg&)> fn) {
  // The component pointer is ignored: call passes null for class operations.
  add_erased(type, operation, RunsOn::Class,
             [fn = std::move(fn)](Component*, const OperationArg& a) { return fn(a); });
}

bool Operations::known(std::string_view qualified_name) const {
  return entries_.find(qualified_name) != entries_.end();
}

VoidResult Operations::call(std::string_view qualified_name, const OperationArg& arg) {
  auto it = entries_.find(qualified_name);
  if (it == entries_.end()) return Error{"no operation named " + std::string(qualified_name)};
  Component* target = nullptr;
  // The target is looked up on every call, so the object that answers can change between calls.
  if (it->second.runs_on == RunsOn::Instance) {
    target = Runtime::current().find_first_active_by_type_name(it->second.type);
    if (!target)
      return Error{"no active " + it->second.type + " to call " + std::string(qualified_name) +
                   " on"};
  }
  const VoidResult result = it->second.fn(target, arg);
  // A handler's "expects true or false" comes out as "Door.open: expects true or false".
  if (!result) return result.error().with_context(std::string(qualified_name) + ": ");
  return {};
}

Result<float> arg_float(const OperationArg& arg) {
  if (!arg) return Error{"expects a number argument"};
  // Parsed directly as float, so "1e39", beyond float's range, is refused rather than becoming
  // infinity.
  if (const std::optional<float> v = decimal_from_text<float>(*arg)) return *v;
  return Error{"expects a number, got \"" + *arg + "\""};
}

Result<int> arg_int(const OperationArg& arg) {
  if (!arg) return Error{"expects an integer argument"};
  // "2.5" is refused because parsing stops at the point, and "+5" because integers take no plus
  // sign, though arg_float accepts it.
  if (const std::optional<int> v = integer_from_text(*arg)) return *v;
  return Error{"expects an integer, got \"" + *arg + "\""};
}

Result<bool> arg_bool(const OperationArg& arg) {
  if (!arg) return Error{"expects true or false"};
  // The match is exact, so "True" is an error.
  if (*arg == "true" || *arg == "1") return true;
  if (*arg == "false" || *arg == "0") return false;
  return Error{"expects true or false, got \"" + *arg + "\""};
}

Result<std::string> arg_text(const OperationArg& arg) {
  if (!arg) return Error{"expects a text argument"};
  return *arg;
}

}  // namespace tiltaim
