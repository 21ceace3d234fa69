#pragma once
// A hand-driven ENet endpoint that speaks the wire protocol byte by byte, to act as a peer that
// does what a real networking layer never would: commands for objects it does not own, remote
// calls to a server, commands to a client, malformed and truncated messages.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/net/messages.h"
#include "core/net/transport.h"
#include "core/net/writer.h"
#include "platform/enet/enet_transport.h"
#include "support/wire_sessions.h"
#include "wire_messages.h"

namespace tiltaim::test {

class RawPeer final : public TransportEvents {
 public:
  struct Received {
    PeerId peer;
    std::vector<std::uint8_t> bytes;
  };

  explicit RawPeer(HandshakeRole role = HandshakeRole::Initiator) : sessions(role) {}

  EnetTransport transport;
  WireSessions sessions;
  std::vector<PeerId> connected;
  std::vector<PeerId> disconnected;
  std::vector<Received> received;

  void on_connected(PeerId peer) override { connected.push_back(peer); }
  void on_disconnected(PeerId peer, DisconnectCause) override { disconnected.push_back(peer); }
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    std::vector<Writer> replies;
    if (auto plain = sessions.receive(peer, bytes, replies))
      received.push_back({peer, std::move(*plain)});
    for (const Writer& reply : replies) transport.send(peer, reply.bytes(), Delivery::Reliable);
  }

  void service(double timeout_s = 0.001) { transport.service(timeout_s, *this); }
  // Sealed once the peer's handshake ended.
  void send(PeerId peer, const Writer& message, Delivery delivery = Delivery::Reliable) {
    transport.send(peer, sessions.outgoing(peer, message.bytes()), delivery);
    transport.flush();
  }
  // Sealed like send.
  void send_bytes(PeerId peer, std::vector<std::uint8_t> bytes) {
    transport.send(peer, sessions.outgoing(peer, bytes), Delivery::Reliable);
    transport.flush();
  }
  // Starts the session: the hello with this side's first handshake message.
  void hello(PeerId peer, std::uint16_t version = kNetworkProtocolVersion) {
    transport.send(peer, sessions.hello(peer, version).bytes(), Delivery::Reliable);
    transport.flush();
  }

  // The first received message of that type from `peer`, decoded (its spans point into
  // `received`, so they stay valid until more arrives).
  template <class M>
  std::optional<M> first(PeerId peer, bool local_only = false) const {
    for (const auto& r : received) {
      if (r.peer != peer) continue;
      const DecodedMessage d = decode_message(r.bytes);
      if (const M* m = std::get_if<M>(&d.message)) {
        if constexpr (std::is_same_v<M, SpawnMessage>)
          if (local_only && !m->local_player) continue;
        return *m;
      }
    }
    return std::nullopt;
  }
};

inline Writer call_message(MessageType type, NetId net_id, std::uint8_t component,
                           std::string_view name, const std::vector<std::uint8_t>& args = {}) {
  Writer w;
  begin_call(w, type, net_id, component, remote_call_id(name));
  w.write_bytes(args);
  return w;
}

}  // namespace tiltaim::test
