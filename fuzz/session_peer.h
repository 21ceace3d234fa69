#pragma once
// Fuzzing support: a bare loopback endpoint that finishes the handshake by itself
// (support/wire_sessions.h), so that what the fuzzer sends reaches the other side's dispatch
// after the handshake, sealed as a real peer seals it, or plain where the fuzzer says so.

#include <cstdint>
#include <span>
#include <vector>

#include "core/net/network.h"
#include "core/runtime.h"
#include "loopback_peer.h"
#include "support/wire_sessions.h"

namespace tiltaim::fuzz {

struct SessionPeer final : TransportEvents {
  SessionPeer(LoopbackNetwork& wire, HandshakeRole role) : transport(wire), sessions(role) {}
  LoopbackTransport transport;
  test::WireSessions sessions;
  PeerId peer = 0;

  void on_connected(PeerId p) override { peer = p; }
  void on_disconnected(PeerId, DisconnectCause) override { peer = 0; }
  void on_received(PeerId p, std::span<const std::uint8_t> bytes) override {
    std::vector<Writer> replies;
    (void)sessions.receive(p, bytes, replies);
    for (const Writer& reply : replies) transport.send(p, reply.bytes(), Delivery::Reliable);
  }
  void service() { transport.service(0.0, *this); }
  // Connects to the desktop and lets both sides see the connection; nothing is said yet.
  void connect_to(NetworkLayer& desktop) {
    ConnectSettings settings;
    settings.port = desktop.server_port();
    (void)transport.connect(settings);
    service();
    desktop.service(0);
  }
  // Sealed once the handshake ended, as a real peer sends it.
  void send(std::span<const std::uint8_t> bytes, Delivery delivery = Delivery::Reliable) {
    if (peer) transport.send(peer, sessions.outgoing(peer, bytes), delivery);
  }
  void send_plain(std::span<const std::uint8_t> bytes) {
    if (peer) transport.send(peer, bytes, Delivery::Reliable);
  }
  // A message cut from the fuzz input: its first byte says how it travels (bit 0: sealed, bit 1:
  // unreliable), the rest is the message.
  void send_fuzzed(std::span<const std::uint8_t> message) {
    if (message.empty()) return;
    const std::uint8_t how = message[0];
    const auto rest = message.subspan(1);
    if (how & 1)
      send(rest, how & 2 ? Delivery::UnreliableSequenced : Delivery::Reliable);
    else
      send_plain(rest);
  }
};

// Whether any object of the runtime carries the networked test player.
inline bool any_player(Runtime& runtime) {
  for (auto& root : runtime.roots())
    if (root->get_component<test::TestPlayer>()) return true;
  return false;
}

}  // namespace tiltaim::fuzz
