#pragma once
// One connection's queue of binary WebSocket messages to send, for both ends of the transport:
// each message is kept with libwebsockets' headroom in front, written one per writable turn,
// and a connection asked to close closes only once the last one has left (what TLS still
// buffers included), with a normal close frame.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

struct lws;

namespace tiltaim {

class OutgoingMessages {
 public:
  // Queues a copy of `bytes` and asks for a writable turn.
  void push(lws* wsi, std::span<const std::uint8_t> bytes);
  bool empty() const { return queue_.empty(); }
  void clear() { queue_.clear(); }
  // For the connection's writable callback; `closing`: close once all is sent. Returns what the
  // callback returns (-1 closes the connection).
  int on_writable(lws* wsi, bool closing);

 private:
  std::deque<std::vector<std::uint8_t>> queue_;
};

}  // namespace tiltaim
