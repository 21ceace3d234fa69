#pragma once
// Handlers a test subscribes to process-wide events, ended when this guard is destroyed. A
// handler left on a class-level event would outlive its case and run, in a later case of the
// same process, against the finished case's stack. Declare the guard after everything its
// handlers capture, so it ends them first.

#include <utility>

#include "core/event.h"
#include "core/handle.h"

namespace tiltaim::test {

class Subscriptions final : public Trackable {
 public:
  template <class... Args, class Handler>
  void add(Event<Args...>& event, Handler handler) {
    event.subscribe(*this, std::move(handler));
  }
};

}  // namespace tiltaim::test
