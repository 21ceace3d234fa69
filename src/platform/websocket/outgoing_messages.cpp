/*
 * Holds messages until libwebsockets offers a writable turn, then sends one; push() and
 * on_writable() both ask for the next turn, which keeps the queue draining.
 */
#include "platform/websocket/outgoing_messages.h"

#include <libwebsockets.h>

#include <algorithm>

namespace tiltaim {

void OutgoingMessages::push(lws* wsi, std::span<const std::uint8_t> bytes) {
  // lws_write may build the frame header in the LWS_PRE bytes before the payload, so the buffer
  // must own them.
  std::vector<std::uint8_t> message(LWS_PRE + bytes.size());
  std::copy(bytes.begin(), bytes.end(), message.begin() + LWS_PRE);
  queue_.push_back(std::move(message));
  lws_callback_on_writable(wsi);
}

int OutgoingMessages::on_writable(lws* wsi, bool closing) {
  if (!queue_.empty()) {
    std::vector<std::uint8_t>& message = queue_.front();
    const std::size_t size = message.size() - LWS_PRE;
    if (lws_write(wsi, message.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size))
      return -1;
    queue_.pop_front();
    // Even the last one: a close in this same turn could drop what TLS still buffers.
    if (!queue_.empty() || closing) lws_callback_on_writable(wsi);
    return 0;
  }
  if (!closing) return 0;
  // An empty queue does not mean everything left: libwebsockets may still hold part of an earlier
  // write.
  if (lws_partial_buffered(wsi)) {
    lws_callback_on_writable(wsi);
    return 0;
  }
  lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
  return -1;
}

}  // namespace tiltaim
