#pragma once
// Fuzzing support: the settings of the networking layer under test, a bare loopback endpoint
// that feeds chosen bytes to it, and the split of one fuzz input into several messages (each:
// one length byte, then that many).

#include <cstdint>
#include <span>
#include <vector>

#include "core/net/network.h"
#include "network/test_player.h"
#include "platform/loopback/loopback_transport.h"
#include "support/test_security.h"

namespace tiltaim::fuzz {

// The networked test component as the player, a free port, and no scenes to change to.
inline NetworkConfig layer_config() {
  NetworkConfig config;
  config.port = 0;
  config.player_template = test::build_test_player;
  config.connected_scene.clear();
  config.offline_scene.clear();
  return test::with_test_security(config);
}

struct LoopbackPeer final : TransportEvents {
  explicit LoopbackPeer(LoopbackNetwork& wire) : transport(wire) {}
  LoopbackTransport transport;
  PeerId peer = 0;
  std::vector<std::vector<std::uint8_t>> received;
  void on_connected(PeerId p) override { peer = p; }
  void on_disconnected(PeerId, DisconnectCause) override { peer = 0; }
  void on_received(PeerId, std::span<const std::uint8_t> bytes) override {
    received.emplace_back(bytes.begin(), bytes.end());
  }
  void service() { transport.service(0.0, *this); }
  void send(std::span<const std::uint8_t> bytes) {
    if (peer) transport.send(peer, bytes, Delivery::Reliable);
  }
};

inline std::vector<std::span<const std::uint8_t>> split_messages(const std::uint8_t* data,
                                                                 std::size_t size) {
  std::vector<std::span<const std::uint8_t>> out;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = data[at++];
    const std::size_t take = length < size - at ? length : size - at;
    out.emplace_back(data + at, take);
    at += take;
  }
  return out;
}

}  // namespace tiltaim::fuzz
