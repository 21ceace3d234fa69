#pragma once
// Routines: C++20 coroutines that belong to a component and resume on the main thread, once per
// frame, in the routine phase of the frame loop. A routine runs eagerly up to its first
// co_await; it then waits for the next frame (co_await next_frame()) or for a number of seconds
// of scaled time (co_await wait_seconds(0.05f)). It ends when its body returns, when it is
// stopped, or when its component is destroyed; in the last two cases the coroutine frame is
// destroyed at the wait where it stands, so code after that wait never runs.
//
// NOTE: write routines as member functions of the component (the implicit `this` lives in the
// coroutine frame). A capturing lambda coroutine dangles once the lambda object is gone.

#include "core/coroutine_support.h"
#include <cstdint>
#include <exception>

namespace tiltaim {

struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds };
  Kind kind = Kind::None;
  std::int64_t after_frame = 0;  // NextFrame: resume in a frame later than this one
  float until_time_s = 0.0f;     // Seconds: resume once scaled time reaches this
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Gives up ownership of the coroutine frame (the runtime takes it over).
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// Identifies a started routine so it can be stopped; 0 is "none".
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitSecondsAwaiter {
  float seconds;  // scaled seconds
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

inline NextFrameAwaiter next_frame() {
  return {};
}
// Waits until `seconds` of scaled time have passed; with time scale 0 it waits indefinitely.
inline WaitSecondsAwaiter wait_seconds(float seconds) {
  return {seconds};
}

}  // namespace tiltaim
