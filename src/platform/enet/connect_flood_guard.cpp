#include "platform/enet/connect_flood_guard.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/log_limit.h"
#include "core/net/transport.h"

namespace tiltaim {
namespace {

std::uint16_t read_u16_be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read_u32_be(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

std::string host_text(const ENetAddress& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "an unknown address";
  return text;
}

}  // namespace

std::optional<EnetConnectRequest> enet_connect_request(std::span<const std::uint8_t> datagram) {
  constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);
  if (datagram.size() < kShortHeader) return std::nullopt;
  const std::uint16_t header = read_u16_be(datagram.data());
  const std::uint16_t flags = header & ENET_PROTOCOL_HEADER_FLAG_MASK;
  const std::uint16_t peer_id =
      header & static_cast<std::uint16_t>(
                   ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
  // This host has no compressor, so ENet drops a compressed datagram unread.
  if (peer_id != ENET_PROTOCOL_MAXIMUM_PEER_ID || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
    return std::nullopt;
  const std::size_t offset =
      (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : kShortHeader;
  // ENet reads a datagram for no peer only as far as its first command, which must be a connect.
  if (datagram.size() < offset + sizeof(ENetProtocolConnect)) return std::nullopt;
  const std::uint8_t* command = datagram.data() + offset;
  if ((command[0] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
    return std::nullopt;
  EnetConnectRequest request;
  request.channel_count = read_u32_be(command + offsetof(ENetProtocolConnect, channelCount));
  if (request.channel_count < ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT ||
      request.channel_count > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
    return std::nullopt;
  std::memcpy(&request.connect_id, command + offsetof(ENetProtocolConnect, connectID),
              sizeof request.connect_id);
  return request;
}

ConnectFloodGuard::ConnectFloodGuard(const HalfOpenLimits& limits,
                                     std::uint32_t initial_round_trip_ms)
    : per_address_(std::max(1, limits.per_address)),
      total_(std::max(1, limits.total)),
      timeout_ms_(limits.timeout_ms),
      initial_round_trip_ms_(initial_round_trip_ms) {}

void ConnectFloodGuard::screen(ENetHost* host) {
  const auto request = enet_connect_request(
      std::span<const std::uint8_t>(host->receivedData, host->receivedDataLength));
  if (!request) return;
  if (taken_.size() != host->peerCount) taken_.assign(host->peerCount, 0);
  const ENetAddress& source = host->receivedAddress;
  // One pass over the table, as ENet's own handling of a connect makes.
  std::size_t free_entry = host->peerCount;
  std::size_t oldest_here = host->peerCount, oldest = host->peerCount;
  int from_address = 0, total = 0;
  for (std::size_t i = 0; i < host->peerCount; ++i) {
    const ENetPeer& peer = host->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
      if (free_entry == host->peerCount) free_entry = i;
      continue;
    }
    const bool same_host = peer.address.host == source.host;
    // A connect sent again: ENet ignores it, and it takes nothing.
    if (same_host && peer.state != ENET_PEER_STATE_CONNECTING && peer.address.port == source.port &&
        peer.connectID == request->connect_id)
      return;
    if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
    ++total;
    if (oldest == host->peerCount || taken_[i] < taken_[oldest]) oldest = i;
    if (same_host) {
      ++from_address;
      if (oldest_here == host->peerCount || taken_[i] < taken_[oldest_here]) oldest_here = i;
    }
  }
  std::size_t dropped = host->peerCount;
  if (from_address >= per_address_) {
    dropped = oldest_here;
    drop(host, dropped, true, from_address, total);
  } else if (total >= total_) {
    dropped = oldest;
    drop(host, dropped, false, from_address, total);
  }
  // ENet gives a connect the first free entry of its table.
  const std::size_t entry = std::min(free_entry, dropped);
  if (entry >= host->peerCount) return;  // the table is full of connections: ENet drops it
  ENetPeer* peer = &host->peers[entry];
  // Read by the connect's answer and its retransmissions until an acknowledgement measures the
  // round trip; ENet never resets it on an entry it takes.
  peer->roundTripTime = initial_round_trip_ms_;
  peer->lastRoundTripTime = initial_round_trip_ms_;
  peer->lowestRoundTripTime = initial_round_trip_ms_;
  if (timeout_ms_ > 0) enet_peer_timeout(peer, 0, timeout_ms_, timeout_ms_);
  taken_[entry] = next_taken_++;
}

void ConnectFloodGuard::drop(ENetHost* host, std::size_t index, bool same_address, int from_address,
                             int total) {
  ENetPeer* peer = &host->peers[index];
  const std::string victim = host_text(peer->address);
  // Silently: a half-open entry has told nobody anything yet.
  enet_peer_reset(peer);
  ++dropped_;
  if (!is_logged_occurrence(dropped_)) return;
  const std::string why = same_address ? std::to_string(from_address) + " connects from " +
                                             host_text(host->receivedAddress) + " were unanswered"
                                       : std::to_string(total) + " connects in all were unanswered";
  log_warning("ENet connect flood: dropped the unanswered connect of " + victim +
              " to make room for a newer one (" + why + "; " + std::to_string(dropped_) +
              " dropped so far). Something on the network sends connects that never complete; "
              "phones still get in");
}

}  // namespace tiltaim
