/*
 * Keeps a process-wide table from "Type.Operation" to a type-erased function and runs entries by
 * that name. call looks up the entry, finds an instance if one is needed, and turns
 * std::invalid_argument into BadArgument. The argument helpers at the end throw that exception, so
 * operations can parse their input without handling errors themselves.
 */
#include "core/operations.h"

#include <charconv>
#include <stdexcept>

namespace tiltaim {

Operations& Operations::instance() {
  static Operations ops;
  return ops;
}

void Operations::add_erased(std::string_view type, std::string_view operation, bool needs_instance,
                            std::function<void(Component*, const OperationArg&)> fn) {
  std::string key(type);
  key += ".";
  key += operation;
  // Registering the same name again replaces the earlier entry.
  entries_[key] = {std::string(type), needs_instance, std::move(fn)};
}

void Operations::add_class(std::string_view type, std::string_view operation,
                           std::function<void(const OperationArg&)> fn) {
  add_erased(type, operation, false,
             [fn = std::move(fn)](Component*, const OperationArg& a) { fn(a); });
}

bool Operations::known(std::string_view qualified_name) const {
  return entries_.find(qualified_name) != entries_.end();
}

CallResult Operations::call(std::string_view qualified_name, const OperationArg& arg,
                            std::string* error) {
  auto it = entries_.find(qualified_name);
  if (it == entries_.end()) {
    if (error) *error = "no operation named " + std::string(qualified_name);
    return CallResult::UnknownOperation;
  }
  Component* target = nullptr;
  if (it->second.needs_instance) {
    target = Runtime::current().find_first_active_by_type_name(it->second.type);
    if (!target) {
      if (error)
        *error = "no active " + it->second.type + " to call " + std::string(qualified_name) + " on";
      return CallResult::NoInstance;
    }
  }
  try {
    it->second.fn(target, arg);
  } catch (const std::invalid_argument& e) {
    if (error) *error = std::string(qualified_name) + ": " + e.what();
    return CallResult::BadArgument;
  }
  return CallResult::Ok;
}

float arg_float(const OperationArg& arg) {
  if (!arg) throw std::invalid_argument("expects a number argument");
  try {
    size_t used = 0;
    const float v = std::stof(*arg, &used);
    // Rejects trailing text: for "1.5x" stof uses 3 of 4 characters. The placeholder message is
    // replaced in the catch below, which also turns stof's out_of_range into the one exception
    // type that call handles.
    if (used != arg->size()) throw std::invalid_argument("x");
    return v;
  } catch (const std::exception&) {
    throw std::invalid_argument("expects a number, got \"" + *arg + "\"");
  }
}

int arg_int(const OperationArg& arg) {
  if (!arg) throw std::invalid_argument("expects an integer argument");
  int v = 0;
  auto [p, ec] = std::from_chars(arg->data(), arg->data() + arg->size(), v);
  // An overflow shows in ec, trailing text in p stopping early. from_chars also refuses leading
  // spaces and a plus sign, so " 5" and "+5" fail.
  if (ec != std::errc() || p != arg->data() + arg->size())
    throw std::invalid_argument("expects an integer, got \"" + *arg + "\"");
  return v;
}

bool arg_bool(const OperationArg& arg) {
  if (!arg) throw std::invalid_argument("expects true or false");
  if (*arg == "true" || *arg == "1") return true;
  if (*arg == "false" || *arg == "0") return false;
  throw std::invalid_argument("expects true or false, got \"" + *arg + "\"");
}

const std::string& arg_text(const OperationArg& arg) {
  if (!arg) throw std::invalid_argument("expects a text argument");
  return *arg;
}

}  // namespace tiltaim
