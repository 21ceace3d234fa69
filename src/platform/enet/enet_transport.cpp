/*
 * Carries messages over UDP with ENet, as a listening server or as a client with one peer.
 * listen() or connect() creates the single host that the rest works on until close() destroys it.
 * From then on the caller must keep calling service(), which alternates between turning ENet's
 * events into TransportEvents callbacks and sleeping on the socket. Callers know a peer only by
 * its PeerId; the same number sits in ENet's peer->data, so an event leads back to its entry in
 * peers_. send() and disconnect() only queue work, which leaves at the next service() or flush().
 */
#include "platform/enet/enet_transport.h"

#include <enet/enet.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

// The disconnect data of a deliberate close; a timeout reports 0.
constexpr enet_uint32 kByeCode = 0x42594531;  // "1EYB"
// The disconnect data of the echo of an end this side did not ask for.
constexpr enet_uint32 kLostCode = 0x4C4F5354;  // "TSOL"
// Events handled per drain, so a flood cannot keep the main thread inside service().
constexpr int kMaxEventsPerDrain = 4096;

// The static initialises ENet once, on the first call, and remembers a failure, so later calls do
// not try again.
bool enet_ready() {
  static const bool ready = enet_initialize() == 0;
  return ready;
}

// The pointer field holds the id itself and is never dereferenced. A peer whose data was cleared
// gives 0.
PeerId id_of(const ENetPeer* peer) {
  return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

// ENet hands a received packet over to its receiver; this lets a unique_ptr release it however the
// handler ends.
struct PacketDeleter {
  void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
};

// ENet derives its resend timeout from the first value and adjusts its throttle from the other
// two, so all three start from the same estimate.
void set_round_trip(ENetPeer* peer, enet_uint32 round_trip_ms) {
  peer->roundTripTime = round_trip_ms;
  peer->lastRoundTripTime = round_trip_ms;
  peer->lowestRoundTripTime = round_trip_ms;
}

// The listening transport of each host, for the intercept, which ENet hands the host alone.
std::unordered_map<ENetHost*, EnetTransport*>& listening() {
  // listen() adds a host and close() removes it. Nothing locks the map, so hosts must not be
  // opened, serviced and closed on several threads at once.
  static std::unordered_map<ENetHost*, EnetTransport*> transports;
  return transports;
}

}  // namespace

EnetTransport::EnetTransport(EnetTransportConfig config) : config_(config) {}

EnetTransport::~EnetTransport() {
  // With no flush time nothing waits here: connected peers get a single goodbye.
  close(0.0);
}

// Every failure leaves host_ null, so the caller may try again with other settings.
VoidResult EnetTransport::listen(const ListenSettings& settings) {
  if (!enet_ready()) return Error{"cannot start the server: ENet failed to initialise"};
  if (host_) return Error{"cannot start the server: the network is already in use; stop it first"};
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, settings.bind_address.c_str()) != 0)
    return Error{"cannot start the server on \"" + settings.bind_address +
                 "\": not an IPv4 address; give one such as 0.0.0.0"};
  address.port = settings.port;
  // ENet's peer index has 12 bits and 0xFFF means no peer, which leaves 4095 usable places: 0
  // becomes 1, and 5000 becomes 4095.
  const size_t peers = static_cast<size_t>(std::clamp(settings.max_peers, 1, 4095));
  host_ =
      enet_host_create(&address, peers, static_cast<size_t>(std::max(1, settings.channels)), 0, 0);
  if (!host_)
    return Error{"cannot start the server on UDP port " + std::to_string(settings.port) +
                 ": another program holds the port, or it is not allowed; close that program or "
                 "choose another port (--port N)"};
  // For port 0 the system picks a free one, so the real port is read back from the socket.
  ENetAddress bound{};
  local_port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : settings.port;
  server_ = true;
  // Kept for later: a server's peers appear one by one, and configure_peer() applies these to each
  // as it connects.
  timeouts_ = settings.timeouts;
  // Every datagram passes the guard before ENet reads it: a connect finds its entry prepared
  // (round trip, half-open timeout) and the half-open ones inside their limits.
  guard_ = std::make_unique<ConnectFloodGuard>(settings.half_open, config_.initial_round_trip_ms);
  listening()[host_] = this;
  host_->intercept = &EnetTransport::intercept;
  return {};
}

// Runs inside enet_host_service() for a received datagram. Returning 1 would tell ENet that the
// datagram was already dealt with.
int EnetTransport::intercept(ENetHost* host, ENetEvent*) {
  const auto it = listening().find(host);
  if (it != listening().end() && it->second->guard_) it->second->guard_->screen(host);
  return 0;  // ENet handles every datagram itself
}

// Success means only that the attempt has begun. Its outcome comes through service(), as
// on_connected or as on_disconnected with ConnectFailed.
VoidResult EnetTransport::connect(const ConnectSettings& settings) {
  if (!enet_ready()) return Error{"cannot start the client: ENet failed to initialise"};
  if (host_) return Error{"cannot start the client: the network is already in use; stop it first"};
  ENetAddress address{};
  // Numeric first: a name lookup may block, an address never does.
  if (enet_address_set_host_ip(&address, settings.host.c_str()) != 0 &&
      enet_address_set_host(&address, settings.host.c_str()) != 0)
    return Error{"cannot connect to \"" + settings.host +
                 "\": not an IPv4 address or a known host name"};
  address.port = settings.port;
  ENetAddress source{};
  if (enet_address_set_host_ip(&source, settings.bind_address.c_str()) != 0)
    return Error{"cannot start the client from \"" + settings.bind_address +
                 "\": not an IPv4 address; give one such as 0.0.0.0"};
  // Port 0 lets the system choose the client's own port.
  source.port = 0;
  const size_t channels = static_cast<size_t>(std::max(1, settings.channels));
  host_ = enet_host_create(&source, 1, channels, 0, 0);
  if (!host_) return Error{"cannot start the client: no UDP socket could be opened"};
  timeouts_ = settings.timeouts;
  ENetPeer* peer = enet_host_connect(host_, &address, channels, 0);
  if (!peer) {
    enet_host_destroy(host_);
    host_ = nullptr;
    return Error{"cannot start the client: ENet refused the connection attempt"};
  }
  // The peer is still connecting, so only the timeouts take effect now; the connect event calls
  // this again for the throttle.
  configure_peer(peer);
  // Read when the connect is first sent (at the next service or flush) and by every reliable
  // packet until an acknowledgement replaces it with a measurement.
  set_round_trip(peer, config_.initial_round_trip_ms);
  // The id is given before the connection exists, so that a failed attempt can be reported under
  // it.
  const PeerId id = next_peer_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  peers_[id] = PeerEntry{.peer = peer};
  server_ = false;
  local_port_ = 0;
  return {};
}

void EnetTransport::configure_peer(ENetPeer* peer) {
  // The first 0 selects ENet's default timeout limit. On a server this call also replaces the
  // half-open timeout set by the guard.
  enet_peer_timeout(peer, 0, timeouts_.min_ms, timeouts_.max_ms);
  // The throttle settings travel to the other side as a command: only once connected.
  if (peer->state != ENET_PEER_STATE_CONNECTED) return;
  // With a deceleration of 0, a rising round trip never makes ENet drop a larger share of the
  // unreliable packets.
  enet_peer_throttle_configure(
      peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION,
      config_.throttle_unreliable ? ENET_PEER_PACKET_THROTTLE_DECELERATION : 0);
}

// Must run while the peer is connected: ENet resets the index and session before it reports a
// disconnect, and echo_disconnect() needs them then.
void EnetTransport::remember_remote(PeerEntry& entry) {
  const ENetPeer* peer = entry.peer;
  entry.remote_peer_id = peer->outgoingPeerID;
  entry.remote_session = peer->outgoingSessionID;
  entry.remote_host = peer->address.host;
  entry.remote_port = peer->address.port;
}

// Tells the other side that the connection is gone, so it need not wait for its own timeout. It
// writes to the socket directly because ENet's peer is already reset.
void EnetTransport::echo_disconnect(const PeerEntry& entry) const {
  if (!host_ || entry.remote_peer_id >= ENET_PROTOCOL_MAXIMUM_PEER_ID) return;
  // ENet's header (the other side's peer index with the session in bits 12 and 13, no sent
  // time) and one disconnect command, every field in network order.
  const enet_uint16 header = static_cast<enet_uint16>(
      entry.remote_peer_id | ((entry.remote_session << ENET_PROTOCOL_HEADER_SESSION_SHIFT) &
                              ENET_PROTOCOL_HEADER_SESSION_MASK));
  // Two bytes of header, four of command header and four of data. Index 5 in session 2 gives the
  // header 0x2005, sent as 0x20, 0x05.
  std::uint8_t datagram[10] = {
      static_cast<std::uint8_t>(header >> 8),
      static_cast<std::uint8_t>(header & 0xFF),
      static_cast<std::uint8_t>(static_cast<int>(ENET_PROTOCOL_COMMAND_DISCONNECT) |
                                static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED)),
      0xFF,  // no channel
      0,
      0,  // reliable sequence number, unused without the acknowledge flag
      static_cast<std::uint8_t>(kLostCode >> 24),
      static_cast<std::uint8_t>((kLostCode >> 16) & 0xFF),
      static_cast<std::uint8_t>((kLostCode >> 8) & 0xFF),
      static_cast<std::uint8_t>(kLostCode & 0xFF)};
  ENetAddress to{};
  to.host = entry.remote_host;
  to.port = entry.remote_port;
  ENetBuffer buffer{};
  buffer.data = datagram;
  buffer.dataLength = sizeof datagram;
  (void)enet_socket_send(host_->socket, &to, &buffer, 1);
}

// Peers with queued data get until the deadline to finish. Events that arrive meanwhile are
// consumed here, and no callback is made for them.
void EnetTransport::close(double flush_timeout_s) {
  if (!host_) return;
  int waiting = 0;
  for (auto& [id, entry] : peers_) {
    if (!entry.connected) {
      enet_peer_reset(entry.peer);
      // A null peer keeps the last loop from touching an entry ENet has already reset.
      entry.peer = nullptr;
    } else if (flush_timeout_s > 0.0) {
      enet_peer_disconnect_later(entry.peer, kByeCode);
      ++waiting;
    }
  }
  const double deadline = monotonic_now_s() + flush_timeout_s;
  ENetEvent event;
  while (waiting > 0) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a wait of 0.
    const int result =
        enet_host_service(host_, &event, static_cast<enet_uint32>(std::ceil(left * 1000.0)));
    if (result < 0) break;
    if (result == 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      if (auto it = peers_.find(id_of(event.peer)); it != peers_.end() && it->second.peer) {
        it->second.peer = nullptr;
        --waiting;
      }
    } else if (event.type == ENET_EVENT_TYPE_CONNECT) {
      enet_peer_reset(event.peer);  // a newcomer while closing
    }
  }
  // Whoever is left hears one unacknowledged goodbye instead of waiting for a timeout.
  for (auto& [id, entry] : peers_)
    if (entry.peer && entry.connected) enet_peer_disconnect_now(entry.peer, kByeCode);
  // Removed before the host is freed: a later host could get the same address and find a stale
  // transport.
  listening().erase(host_);
  enet_host_destroy(host_);
  host_ = nullptr;
  guard_.reset();
  // next_peer_ is not reset, so an id kept from this host matches no peer of the next one.
  peers_.clear();
  local_port_ = 0;
}

// True means that ENet has queued the message, not that it arrived.
bool EnetTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
                         std::uint8_t channel) {
  auto it = peers_.find(peer);
  if (!host_ || it == peers_.end() || !it->second.connected || !it->second.peer) return false;
  const enet_uint32 flags = delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  // ENet copies the bytes here, so the caller may reuse its buffer as soon as send() returns.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return false;
  if (enet_peer_send(it->second.peer, channel, packet) < 0) {
    enet_packet_destroy(packet);  // not taken: still ours
    return false;
  }
  return true;
}

// Packets already queued go out first. The entry stays until ENet reports the end, so
// on_disconnected still follows, with the cause Closed.
void EnetTransport::disconnect(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end() || !it->second.peer || it->second.closing) return;
  it->second.closing = true;
  enet_peer_disconnect_later(it->second.peer, kByeCode);
}

// Unlike disconnect(), this discards what is queued and leads to no on_disconnected: the entry is
// gone at once.
void EnetTransport::reject(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  if (ENetPeer* p = it->second.peer) {
    p->data = nullptr;
    // One unacknowledged goodbye, and the peer's place is free again at once.
    enet_peer_disconnect_now(p, kByeCode);
  }
  peers_.erase(it);
}

// Returns the number of events handled, or 0 once the time is up. Even a timeout of 0 drains once.
int EnetTransport::service(double timeout_s, TransportEvents& events) {
  if (!host_) return 0;
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  while (true) {
    const int handled = drain(events);
    if (handled > 0 || !host_) return handled;
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) return 0;
    double wait = left;
    // ENet resends only while it is being serviced, so a long sleep would delay a lost reliable
    // packet. With 50 ms left and a poll of 5 ms, the socket wait is cut to 5 ms and the loop
    // comes round again.
    if (config_.reliable_poll_s > 0.0 && awaiting_acknowledgements())
      wait = std::min(wait, config_.reliable_poll_s);
    wait_readable(wait);
  }
}

int EnetTransport::drain(TransportEvents& events) {
  int handled = 0;
  ENetEvent event;
  // The host may close while an event is handled (a refused client stops at once).
  while (host_ && handled < kMaxEventsPerDrain) {
    // A timeout of 0 never blocks. An error ends the drain just as an empty queue does.
    if (enet_host_service(host_, &event, 0) <= 0) break;
    ++handled;
    dispatch(event, events);
  }
  return handled;
}

void EnetTransport::dispatch(ENetEvent& event, TransportEvents& events) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      if (server_) {
        // ENet reuses its peer places, but each connection gets a new id, so an old id cannot
        // reach a newcomer.
        const PeerId id = next_peer_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        configure_peer(event.peer);
        // Stored before the callback, so the handler can already send to the peer or reject it.
        // The reference must not be used after the callback, which may erase the entry.
        PeerEntry& entry = peers_[id] = PeerEntry{.peer = event.peer, .connected = true};
        remember_remote(entry);
        events.on_connected(id);
      } else if (auto it = peers_.find(id_of(event.peer)); it != peers_.end()) {
        it->second.connected = true;
        remember_remote(it->second);
        configure_peer(event.peer);
        events.on_connected(it->first);
      }
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      auto it = peers_.find(id_of(event.peer));
      if (it == peers_.end()) break;
      const PeerId id = it->first;
      // Copied because the entry is erased before the callback, which therefore finds the peer
      // already gone.
      const PeerEntry entry = it->second;
      peers_.erase(it);
      event.peer->data = nullptr;
      // Comes before the callback, which may close the host and with it the socket.
      if (entry.connected && !entry.closing) echo_disconnect(entry);
      // Lost stands for a timeout (data 0) and for the other side's echo (kLostCode), since
      // neither equals kByeCode.
      DisconnectCause cause = DisconnectCause::Lost;
      if (!entry.connected)
        cause = DisconnectCause::ConnectFailed;
      else if (entry.closing || event.data == kByeCode)
        cause = DisconnectCause::Closed;
      events.on_disconnected(id, cause);
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      // The packet is freed at the end of this case, so the span given to on_received is valid
      // only during that call.
      const std::unique_ptr<ENetPacket, PacketDeleter> packet(event.packet);
      const PeerId id = id_of(event.peer);
      if (auto it = peers_.find(id); it != peers_.end() && it->second.connected)
        events.on_received(id, std::span<const std::uint8_t>(packet->data, packet->dataLength));
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Covers commands still queued as well as those sent but unacknowledged. A client's connect is
// itself a reliable command, so it counts too.
bool EnetTransport::awaiting_acknowledgements() const {
  for (const auto& [id, entry] : peers_) {
    if (!entry.peer) continue;
    if (!enet_list_empty(&entry.peer->sentReliableCommands) ||
        !enet_list_empty(&entry.peer->outgoingCommands))
      return true;
  }
  return false;
}

// Needs an open host. The result is ignored because the caller drains again whether data came or
// the time ran out.
void EnetTransport::wait_readable(double seconds) const {
#ifdef _WIN32
  // Winsock's poll counts whole milliseconds; rounded up, so a short wait still sleeps.
  WSAPOLLFD descriptor{};
  descriptor.fd = host_->socket;
  descriptor.events = POLLRDNORM;
  (void)WSAPoll(&descriptor, 1, static_cast<INT>(std::ceil(seconds * 1000.0)));
#else
  pollfd descriptor{};
  descriptor.fd = host_->socket;
  descriptor.events = POLLIN;
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds);
  // The fraction goes in as nanoseconds: 1.25 s becomes 1 s and 250000000 ns, and waits below a
  // millisecond keep their length.
  timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
  (void)ppoll(&descriptor, 1, &timeout, nullptr);
#endif
}

// For a caller that sleeps in its own event loop. The descriptor is valid only until close().
int EnetTransport::wait_descriptor() const {
  return host_ ? static_cast<int>(host_->socket) : -1;
}

// Such a caller must be back in service() within this time, or resends are held up.
double EnetTransport::wake_within_s() const {
  if (host_ && config_.reliable_poll_s > 0.0 && awaiting_acknowledgements())
    return config_.reliable_poll_s;
  return Transport::wake_within_s();
}

// Sends what is queued without receiving anything or making callbacks.
void EnetTransport::flush() {
  if (host_) enet_host_flush(host_);
}

std::string EnetTransport::peer_address(PeerId peer) const {
  auto it = peers_.find(peer);
  if (it == peers_.end() || !it->second.peer) return {};
  char text[64] = {};
  if (enet_address_get_host_ip(&it->second.peer->address, text, sizeof text) != 0) return {};
  return std::string(text) + ":" + std::to_string(it->second.peer->address.port);
}

// An empty host counts all half-open entries; text that is not a numeric IPv4 address counts none.
int EnetTransport::half_open_peers(const std::string& host) const {
  if (!host_ || !server_) return 0;
  ENetAddress wanted{};
  if (!host.empty() && enet_address_set_host_ip(&wanted, host.c_str()) != 0) return 0;
  int count = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    if (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT &&
        (host.empty() || peer.address.host == wanted.host))
      ++count;
  }
  return count;
}

// The total belongs to the current host, so it is 0 after close(). Echoes bypass ENet's host and
// are not included.
std::uint64_t EnetTransport::udp_payload_bytes_sent() const {
  return host_ ? host_->totalSentData : 0;
}

std::uint64_t EnetTransport::udp_datagrams_sent() const {
  return host_ ? host_->totalSentPackets : 0;
}

}  // namespace tiltaim
