/*
 * Carries messages between a peer's sealed channel and the transport, counting what was sent and
 * what was dropped. Outgoing bytes are sealed into one reused buffer and incoming ones opened into
 * another, so a caller must finish with an opened message before opening the next. A message that
 * does not open ends in drop(), while a channel that can seal no more costs the peer its
 * connection.
 */
#include "core/net/peer_messaging.h"

#include <cassert>

#include "core/log_limit.h"
#include "core/net/network_config.h"
#include "core/net/peer_session.h"

namespace tiltaim {

void PeerMessaging::send_sealed(PeerId peer, PeerSession* session,
                                std::span<const std::uint8_t> bytes, Delivery delivery,
                                std::uint8_t channel) {
  SealedChannel* sealed = session ? session->channel() : nullptr;
  assert(sealed && "PeerMessaging::send_sealed before the peer's handshake ended: use send_plain");
  // Where asserts are compiled out, the message is discarded here rather than sent unsealed.
  if (!sealed) return;
  if (!sealed->seal(bytes, sealed_)) {
    log_error("closing the connection to " + transport_.peer_address(peer) +
              ": it has sent as many messages as one session may; it reconnects with a new one");
    transport_.disconnect(peer);
    return;
  }
  // A message counts as sent only when the transport accepted it.
  if (transport_.send(peer, sealed_.bytes(), delivery, channel)) ++stats_.messages_sent;
}

void PeerMessaging::send_plain(PeerId peer, std::span<const std::uint8_t> bytes) {
  if (transport_.send(peer, bytes, Delivery::Reliable, 0)) ++stats_.messages_sent;
}

const std::vector<std::uint8_t>* PeerMessaging::open_sealed(PeerSession* session,
                                                            std::span<const std::uint8_t> bytes,
                                                            const std::string& from) {
  SealedChannel* channel = session ? session->channel() : nullptr;
  if (!channel) {
    drop(stats_.malformed, "dropped a sealed message from " + from + " before its handshake");
    return nullptr;
  }
  switch (channel->open(bytes, opened_)) {
    case OpenResult::Opened:
      return &opened_;
    case OpenResult::Malformed:
      drop(stats_.malformed, "dropped a message from " + from + ": a truncated sealed message");
      return nullptr;
    case OpenResult::Replayed:
      drop(stats_.replayed, "dropped a message from " + from +
                                ": it repeats one already received, or is too old (a replay)");
      return nullptr;
    case OpenResult::Forged:
      drop(stats_.forged, "dropped a message from " + from +
                              ": it does not verify (changed on the way, or not sealed by that "
                              "connection)");
      return nullptr;
  }
  // Reached only if open() returns a value outside the cases above.
  return nullptr;
}

void PeerMessaging::drop(std::uint64_t& counter, const std::string& text, LogLevel level) {
  ++counter;
  // The counter passed in also sets the logging rate, so a flood of forged messages does not
  // silence the first replayed one. The 10th drop, for example, is logged with "(10 dropped for
  // this reason)" appended.
  if (!is_logged_occurrence(counter)) return;
  const std::string line =
      counter == 1 ? text : text + " (" + std::to_string(counter) + " dropped for this reason)";
  log_line(level, line);
}

}  // namespace tiltaim
