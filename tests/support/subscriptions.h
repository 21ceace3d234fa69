#pragma once
// Handlers a test subscribes to a class's events (held by the runtime), ended when this guard is
// destroyed. A handler left on one would still run while the runtime destroys its objects at the
// end of the case (a player leaving the registry raises an event), against locals already gone.
// Declare the guard after the runtime and everything its handlers capture, so it ends them
// first.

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
