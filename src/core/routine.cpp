/*
 * Routine owns its coroutine frame until release, and the awaiters only store a resume condition
 * in the promise, which Runtime::run_routines checks once per frame.
 */
#include "core/routine.h"

#include "core/runtime.h"

namespace tiltaim {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // The frame held so far must be destroyed first, or it would leak.
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void NextFrameAwaiter::await_suspend(
    std::coroutine_handle<Routine::promise_type> h) const noexcept {
  h.promise().wait = {RoutineWait::Kind::NextFrame, Runtime::current().time().frame_count, 0.0f};
}

void WaitSecondsAwaiter::await_suspend(
    std::coroutine_handle<Routine::promise_type> h) const noexcept {
  h.promise().wait = {RoutineWait::Kind::Seconds, 0, Runtime::current().time().time_s + seconds};
}

}  // namespace tiltaim
