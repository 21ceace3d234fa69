#pragma once
// The one way a fallible call reports a runtime failure (a socket, a file, a backend, bad input
// from the user): it returns a Result that holds either its value or an Error whose message a
// user can act on ("cannot bind UDP port 7777: another program holds it; choose another with
// --port"). Programmer misuse is not a Result: it is an assertion, then a safe no-op. Exceptions
// are kept for component steps, where the runtime's step guard is the intended catcher.
//
//   Result<Socket> open_socket(...);
//   auto socket = open_socket(...);
//   if (!socket) return socket.error();        // passes the failure up unchanged
//   use(*socket);
//
// Result<void> (also spelt VoidResult) carries no value; `return {};` is success.

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tiltaim {

struct Error {
  std::string message;  // one or more sentences for a person: what failed and what to do

  // The same error with `context` in front ("--prefs FILE: " + message).
  Error with_context(std::string_view context) const {
    return Error{std::string(context) + message};
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // NOTE: reading the value of a failed result (or the error of a good one) is a programmer
  // error: check ok() first.
  T& value() & {
    assert(ok() && "Result::value() on a failed result: check ok() first");
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok() && "Result::value() on a failed result: check ok() first");
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok() && "Result::value() on a failed result: check ok() first");
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const {
    assert(!ok() && "Result::error() on a good result: check ok() first");
    return std::get<1>(state_);
  }
  // The failure's message, or an empty string for a good result (for logging and tests).
  std::string message() const { return ok() ? std::string() : error().message; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok() && "Result::error() on a good result: check ok() first");
    return error_;
  }
  std::string message() const { return ok() ? std::string() : error_.message; }

 private:
  Error error_;
  bool failed_ = false;
};

using VoidResult = Result<void>;

}  // namespace tiltaim
