#pragma once
// The transport under the networking layer: connections and packets, nothing about objects.
// One transport is either listening (server) or connected to one server (client), never both.
// Everything runs on the main thread; events are only ever delivered from inside service().
// Backends: platform/enet (UDP, the real one) and platform/loopback/loopback_transport.h
// (in-process).

#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "core/result.h"
#include "core/wait_source.h"

namespace tiltaim {

// Reliable: arrives once, in order with every other message of the channel, retransmitted until
// acknowledged. UnreliableSequenced: may be lost, never arrives after a later message of its
// channel, and never holds back anything behind it; for a stream where only the newest matters.
enum class Delivery { Reliable, UnreliableSequenced };

// A connection as the transport knows it; unique for the life of the transport, 0 is none.
using PeerId = std::uint32_t;

enum class DisconnectCause {
  Closed,         // the other side ended the connection deliberately
  Lost,           // it stopped answering (timeout) or the link failed
  ConnectFailed,  // client: the server never answered the connection attempt
};

struct PeerTimeouts {
  // A peer that stops acknowledging is dropped after between min_ms and max_ms milliseconds.
  std::uint32_t min_ms = 1000;
  std::uint32_t max_ms = 3000;
};

// Server: connects that the transport answered and the other side never acknowledged
// (half-open), before the transport reports the connection. A flood of forged connects holds no
// more than `total` of these, and one address no more than `per_address`: a newer connect takes
// the place of the oldest. One that stays unanswered for `timeout_ms` is dropped.
struct HalfOpenLimits {
  int per_address = 4;
  int total = 64;
  std::uint32_t timeout_ms = 2000;
};

struct ListenSettings {
  std::string bind_address = "0.0.0.0";  // IPv4 address to listen on; 0.0.0.0: every interface
  std::uint16_t port = 7777;             // UDP port; 0 picks a free one (see local_port())
  int max_peers = 16;                    // connections at once, pending ones included
  int channels = 1;                      // numbered channels 0..channels-1
  PeerTimeouts timeouts;
  HalfOpenLimits half_open;
};

struct ConnectSettings {
  std::string host;                      // IPv4 address or host name of the server
  std::uint16_t port = 7777;             // its UDP port
  std::string bind_address = "0.0.0.0";  // IPv4 address to send from; 0.0.0.0: the system's choice
  int channels = 1;
  PeerTimeouts timeouts;  // also bounds the connection attempt itself
};

// Receives the transport's events. The bytes of on_received are borrowed for the call only.
class TransportEvents {
 public:
  virtual ~TransportEvents() = default;
  virtual void on_connected(PeerId peer) = 0;
  virtual void on_disconnected(PeerId peer, DisconnectCause cause) = 0;
  virtual void on_received(PeerId peer, std::span<const std::uint8_t> bytes) = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;

  // A failure says what to do, in one sentence for the log. listen() succeeds at once;
  // connect() only starts the attempt (on_connected follows, or on_disconnected with
  // ConnectFailed).
  virtual VoidResult listen(const ListenSettings& settings) = 0;
  virtual VoidResult connect(const ConnectSettings& settings) = 0;
  // Ends every connection and closes the socket, without events. With flush_timeout_s > 0 it
  // first delivers what was queued (reliable messages acknowledged, the other side told), waiting
  // at most that long; messages received meanwhile are dropped.
  virtual void close(double flush_timeout_s) = 0;
  virtual bool is_open() const = 0;

  // Queues a copy of `bytes` for `peer` on `channel`; false when the peer is unknown or gone.
  virtual bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
                    std::uint8_t channel = 0) = 0;
  // Ends one connection after what is queued for it; on_disconnected follows for it.
  virtual void disconnect(PeerId peer) = 0;
  // Ends a connection at once, dropping what is queued and freeing its place in the peer table
  // now; no on_disconnected follows. For connections the caller never took on.
  virtual void reject(PeerId peer) = 0;

  // Waits up to timeout_s for network activity and delivers every pending event; returns the
  // number delivered, early as soon as there was one. 0 s only polls.
  virtual int service(double timeout_s, TransportEvents& events) = 0;
  // Sends what is queued now instead of at the next service().
  virtual void flush() = 0;
  // For a wait on several sources: a descriptor that turns readable when network input arrives
  // (-1: none, so service() must be called to see anything), and how soon service() must run
  // again for the transport's own timers, seconds (infinity: no sooner than input arrives).
  virtual int wait_descriptor() const { return -1; }
  // The same as sockets, for a wait that watches each (see WaitSource::wait_sockets).
  virtual void wait_sockets(std::vector<WaitSocket>& sockets) const {
    if (const int fd = wait_descriptor(); fd >= 0) sockets.push_back({fd, true, false});
  }
  virtual double wake_within_s() const { return std::numeric_limits<double>::infinity(); }

  // The bound port while listening (useful with port 0), else 0.
  virtual std::uint16_t local_port() const = 0;
  // "ip:port" of a connected peer, empty when unknown.
  virtual std::string peer_address(PeerId peer) const = 0;
};

}  // namespace tiltaim
