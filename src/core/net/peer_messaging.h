#pragma once
// What the parts of the networking layer share to put messages on the transport and take them
// off: plain sends (the handshake, and refusals before a session exists), sealed sends under a
// peer's session, opening a sealed message, the writers a message is built in, and the drop
// counters with their rate-limited log lines. It decides nothing: who may send what, and when,
// is the business of the part that calls it (core/net/server_admission.h, client_side.h,
// object_replication.h).
//
// One message is built and sent at a time, on the main thread: message() is reused by every
// part, so a part finishes sending what it built before it calls into another part.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/net/transport.h"
#include "core/net/writer.h"

namespace tiltaim {

class PeerSession;
struct NetworkStats;

// Whether a received message arrived sealed by its connection's session.
enum class Arrival { Plain, Sealed };

class PeerMessaging {
 public:
  // NOTE: `transport` and `stats` must outlive this object.
  PeerMessaging(Transport& transport, NetworkStats& stats) : transport_(transport), stats_(stats) {}

  Transport& transport() { return transport_; }
  NetworkStats& stats() { return stats_; }

  // The message being built (cleared by the caller before use) and a handshake message's own
  // bytes, which travel inside it.
  Writer& message() { return message_; }
  Writer& handshake() { return handshake_; }

  // Seals `bytes` for `session` and sends them to `peer`. NOTE: `session` must be established;
  // sending before the handshake ended is a programming error (use send_plain). A session that
  // has used up its counters closes the connection instead.
  void send_sealed(PeerId peer, PeerSession* session, std::span<const std::uint8_t> bytes,
                   Delivery delivery, std::uint8_t channel = 0);
  // Reliable and unsealed: handshake messages, and refusals before a session exists.
  void send_plain(PeerId peer, std::span<const std::uint8_t> bytes);

  // Opens a sealed message under `session`; the opened bytes, valid until the next call, or
  // null when it does not open (counted and logged under `from`).
  const std::vector<std::uint8_t>* open_sealed(PeerSession* session,
                                               std::span<const std::uint8_t> bytes,
                                               const std::string& from);

  // Counts one dropped input under `counter` (one of stats()) and logs its 1st, 10th, 100th...
  void drop(std::uint64_t& counter, const std::string& text, LogLevel level = LogLevel::Warning);

 private:
  Transport& transport_;
  NetworkStats& stats_;
  Writer message_;
  Writer handshake_;
  Writer sealed_;                     // the message as it is sent
  std::vector<std::uint8_t> opened_;  // a received message, opened
};

}  // namespace tiltaim
