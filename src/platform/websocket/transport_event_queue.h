#pragma once
// Transport events as libwebsockets raises them, from whichever call turned its loop (service,
// flush, a close), handed to the networking layer only from service(), as the transport
// interface promises, and in the order they happened.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/net/transport.h"

namespace tiltaim {

class TransportEventQueue {
 public:
  void connected(PeerId peer) { events_.push_back({Kind::Connected, peer, {}, {}}); }
  void disconnected(PeerId peer, DisconnectCause cause) {
    events_.push_back({Kind::Disconnected, peer, cause, {}});
  }
  void received(PeerId peer, std::vector<std::uint8_t> bytes) {
    events_.push_back({Kind::Received, peer, {}, std::move(bytes)});
  }
  bool empty() const { return events_.empty(); }
  // A connection the layer let go of (rejected): nothing more of it reaches the layer.
  void forget(PeerId peer) {
    std::erase_if(events_, [peer](const Event& event) { return event.peer == peer; });
  }
  void clear() { events_.clear(); }

  // Hands over every queued event, including any raised while handing over; returns how many.
  int deliver(TransportEvents& events) {
    int delivered = 0;
    while (!events_.empty()) {
      Event event = std::move(events_.front());
      events_.pop_front();
      ++delivered;
      switch (event.kind) {
        case Kind::Connected:
          events.on_connected(event.peer);
          break;
        case Kind::Disconnected:
          events.on_disconnected(event.peer, event.cause);
          break;
        case Kind::Received:
          events.on_received(event.peer, event.bytes);
          break;
      }
    }
    return delivered;
  }

 private:
  enum class Kind { Connected, Disconnected, Received };
  struct Event {
    Kind kind;
    PeerId peer;
    DisconnectCause cause;
    std::vector<std::uint8_t> bytes;
  };
  std::deque<Event> events_;
};

}  // namespace tiltaim
