#pragma once
// Multicast notifications. Handlers run synchronously in subscription order. A handler
// subscribed with an owner ends when that owner is destroyed; a handler without an owner stays as
// long as the event: a class's events live in its state, which the runtime holds (see
// Runtime::state), so such a handler goes with the runtime. Subscribing while the event is being
// raised takes effect from the next raise. Handlers must not keep references to the argument
// beyond the call.

#include <functional>
#include <memory>
#include <vector>

#include "core/handle.h"

namespace tiltaim {

template <class... Args>
class Event {
  static_assert(sizeof...(Args) <= 1, "events carry no or one argument");

 public:
  using Handler = std::function<void(Args...)>;

  // A handler that belongs to no instance; it stays registered as long as the event.
  void subscribe(Handler handler) { handlers_.push_back({std::move(handler), {}, false}); }

  // A handler bound to `owner`; it is skipped and dropped once `owner` is destroyed.
  void subscribe(const Trackable& owner, Handler handler) {
    handlers_.push_back({std::move(handler), owner.life_token(), true});
  }

  void raise(Args... args) {
    ++raising_;
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count && i < handlers_.size(); ++i) {
      if (handlers_[i].owned && !alive(handlers_[i])) continue;
      // Copy the handler: it may subscribe more handlers, which can move the vector.
      Handler h = handlers_[i].fn;
      h(args...);
    }
    // Nested raises must not shift the entries that an outer raise is still walking.
    if (--raising_ == 0) prune();
  }

  // Live handlers (owned handlers whose owner is gone do not count).
  size_t subscriber_count() const {
    size_t n = 0;
    for (const auto& h : handlers_) n += (!h.owned || alive(h)) ? 1 : 0;
    return n;
  }

  void clear() { handlers_.clear(); }

 private:
  struct Entry {
    Handler fn;
    std::weak_ptr<LifeToken> owner;
    bool owned;
  };

  static bool alive(const Entry& e) {
    const auto life = e.owner.lock();
    return life && life->alive;
  }

  void prune() {
    std::erase_if(handlers_, [](const Entry& e) { return e.owned && !alive(e); });
  }

  std::vector<Entry> handlers_;
  int raising_ = 0;
};

}  // namespace tiltaim
