#pragma once
// The networking layer's transport over ENet (UDP), for desktop and phone.
// Supports: an IPv4 server with a connection limit, or an IPv4 client of one server (a numeric
// address or a host name); reliable and unreliable-sequenced packets on numbered channels;
// peer timeouts, so a vanished peer is noticed within seconds instead of ENet's 30 s; a
// deliberate stop that delivers what was queued first (bounded); waits finer than ENet's
// millisecond timer, with prompt retransmission while reliable packets await acknowledgement;
// limits on half-open connects, so a flood of forged ones cannot fill the peer table
// (platform/enet/connect_flood_guard.h); a connection that ends without this side asking (the
// other side's disconnect, which anyone on the network can forge, or a timeout) is echoed with
// one unacknowledged disconnect to the other side, so that a forgery made to one side is not
// left for the other to time out.
// Does not support: IPv6, encryption or authentication (it is meant for one local network),
// server and client in one transport, more than one server connection per client.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/net/transport.h"
#include "platform/enet/connect_flood_guard.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace tiltaim {

struct EnetTransportConfig {
  // While reliable packets await acknowledgement, service() looks at ENet's timers at least this
  // often (seconds), so a lost one is sent again soon even when the frame loop waits a whole
  // frame. 0: only when the wait ends or something arrives.
  double reliable_poll_s = 0.002;
  // ENet slows an unreliable stream down by dropping packets when it thinks the link is
  // congested. A pointer stream is a few hundred bytes per second: dropping positions only adds
  // gaps, so by default that never happens.
  bool throttle_unreliable = false;
  // The round trip (milliseconds) ENet assumes for a new connection until an acknowledgement
  // measures it, on both sides. ENet's own 500 ms would make a lost connect or its answer, and
  // then a lost hello (the answer to a connect measures nothing on the phone, and a hello that
  // reaches the desktop before the connect completed there is dropped), wait 0.5, 1 and 2 s
  // for retransmissions: on a link that loses a fifth of the packets each way, about one
  // handshake in ten then waits half a second and one in forty times out. A LAN's round trip is
  // a few milliseconds (a sleeping phone's Wi-Fi up to about 100); a guess too short only costs
  // a spurious retransmission of a small connection message.
  std::uint32_t initial_round_trip_ms = 50;
};

class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(EnetTransportConfig config = {});
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override { return host_ != nullptr; }

  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override;

  int service(double timeout_s, TransportEvents& events) override;
  void flush() override;
  // The UDP socket; while reliable packets await acknowledgement, reliable_poll_s.
  int wait_descriptor() const override;
  double wake_within_s() const override;

  std::uint16_t local_port() const override { return host_ ? local_port_ : 0; }
  std::string peer_address(PeerId peer) const override;

  // Bytes ENet put in UDP payloads since the transport opened (its headers included).
  std::uint64_t udp_payload_bytes_sent() const;
  std::uint64_t udp_datagrams_sent() const;
  // Server: half-open connects dropped to make room for newer ones (a connect flood).
  std::uint64_t half_open_dropped() const { return guard_ ? guard_->dropped() : 0; }
  // Server: half-open connects held now, from the IPv4 address `host` (empty: from any).
  int half_open_peers(const std::string& host = {}) const;

 private:
  struct PeerEntry {
    _ENetPeer* peer = nullptr;
    bool connected = false;
    bool closing = false;  // this side asked for the disconnect
    // How the other side numbers the connection (its peer index and session), and where it
    // is, taken once connected: ENet forgets them when the connection ends.
    std::uint16_t remote_peer_id = 0xFFFF;
    std::uint8_t remote_session = 0;
    std::uint32_t remote_host = 0;  // network order, as ENet keeps it
    std::uint16_t remote_port = 0;
  };

  void configure_peer(_ENetPeer* peer);
  static int intercept(_ENetHost* host, _ENetEvent* event);
  static void remember_remote(PeerEntry& entry);
  // Sends the other side of a connection that ended without this side asking one ENet
  // disconnect, unacknowledged, as ENet's own immediate disconnect looks.
  void echo_disconnect(const PeerEntry& entry) const;
  int drain(TransportEvents& events);
  void dispatch(_ENetEvent& event, TransportEvents& events);
  bool awaiting_acknowledgements() const;
  void wait_readable(double seconds) const;

  EnetTransportConfig config_;
  _ENetHost* host_ = nullptr;
  bool server_ = false;
  PeerTimeouts timeouts_;
  std::uint16_t local_port_ = 0;
  std::unordered_map<PeerId, PeerEntry> peers_;
  std::unique_ptr<ConnectFloodGuard> guard_;  // server only
  PeerId next_peer_ = 1;
};

}  // namespace tiltaim
