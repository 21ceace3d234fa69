#pragma once
// Limits on half-open ENet connections (a connect that ENet has answered but whose answer was
// never acknowledged), applied before ENet takes a peer entry for a new connect. ENet keeps
// such an entry for 5 to 30 s, so without limits a few dozen forged connects a second from
// one address fill the whole table and no phone reaches the handshake at all.
//
// The guard reads each datagram's ENet header as the host's intercept (before ENet does). For a
// connect that would take a new entry it first makes room inside the limits: when the source
// address already holds `per_address` half-open entries, its oldest one is dropped; else, when
// `total` are half-open, the oldest of all. A flood therefore only ever holds `total` entries,
// and a real phone's connect always gets one and keeps it for as long as the flood needs to
// bring in `total` newer ones (at 300 connects a second and 64 entries, about 0.2 s, against a
// LAN round trip of a few milliseconds). It also gives the entry the connect will take its
// round-trip estimate and a half-open timeout of `timeout_ms` (ENet's own is 5 to 30 s); the
// connected peer's own timeouts replace it once ENet reports the connection.
// Does not: look at anything but connects to a new entry, or hold back any datagram.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct _ENetHost;

namespace tiltaim {

struct HalfOpenLimits;

// The parts of an ENet connect that decide which peer entry it takes.
struct EnetConnectRequest {
  std::uint32_t connect_id = 0;  // as on the wire (ENet compares it unconverted)
  std::uint32_t channel_count = 0;
};

// The connect a datagram carries, when it is one ENet would take for a new peer entry: addressed
// to no peer (id 0xFFF), uncompressed, without a checksum, its first command a whole connect with
// a channel count ENet accepts. Reads nothing past the end.
std::optional<EnetConnectRequest> enet_connect_request(std::span<const std::uint8_t> datagram);

class ConnectFloodGuard {
 public:
  ConnectFloodGuard(const HalfOpenLimits& limits, std::uint32_t initial_round_trip_ms);

  // Looks at the host's received datagram (host->receivedData, receivedAddress). Never consumes
  // it: ENet goes on to handle it.
  void screen(_ENetHost* host);

  // Half-open entries dropped to make room since the guard was made.
  std::uint64_t dropped() const { return dropped_; }

 private:
  void drop(_ENetHost* host, std::size_t index, bool same_address, int from_address, int total);

  int per_address_;
  int total_;
  std::uint32_t timeout_ms_;
  std::uint32_t initial_round_trip_ms_;
  // For each entry of the table, when it last took a connect, counted in connects.
  std::vector<std::uint64_t> taken_;
  std::uint64_t next_taken_ = 1;
  std::uint64_t dropped_ = 0;
};

}  // namespace tiltaim
