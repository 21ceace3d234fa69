// A server that skips its half of the handshake: whatever it sends unsealed before proving its
// key (a welcome, a pairing code, a spawn) is dropped and counted, and the phone neither pairs
// nor leaves the lobby.

#include <gtest/gtest.h>

#include <memory>

#include "core/log.h"
#include "core/net/messages.h"
#include "net_side.h"
#include "platform/loopback/loopback_transport.h"
#include "wire_messages.h"

namespace tiltaim::test {
namespace {

// The server's end, speaking bytes of the test's choosing.
struct BarePeer final : TransportEvents {
  explicit BarePeer(LoopbackNetwork& wire) : transport(wire) {}
  LoopbackTransport transport;
  PeerId peer = 0;
  void on_connected(PeerId p) override { peer = p; }
  void on_disconnected(PeerId, DisconnectCause) override { peer = 0; }
  void on_received(PeerId, std::span<const std::uint8_t>) override {}
  void service() { transport.service(0.0, *this); }
  void send(const Writer& message) { transport.send(peer, message.bytes(), Delivery::Reliable); }
};

TEST(HandshakeOrder, AServerThatSkipsTheHandshakeGetsNothingIn) {
  LogCapture log;
  LoopbackNetwork wire;
  BarePeer desktop(wire);
  ListenSettings listen;
  listen.port = 0;
  ASSERT_TRUE(desktop.transport.listen(listen));
  NetSide phone(std::make_unique<LoopbackTransport>(wire));
  phone.layer().set_network_address("127.0.0.1:" + std::to_string(desktop.transport.local_port()));
  ASSERT_TRUE(phone.layer().start_client());
  phone.pump_for(0.05);
  desktop.service();
  ASSERT_NE(desktop.peer, 0u);

  Writer code;
  encode_pairing_code(code, {});
  const std::uint8_t state[8] = {3, 0, 0, 0, 0, 0, 0, 0};
  for (const Writer& message :
       {welcome_message(1), code, spawn_message(1, true, {state}), welcome_message(2)})
    desktop.send(message);
  phone.pump_for(0.1);

  EXPECT_EQ(phone.layer().stats().malformed, 4u);
  EXPECT_TRUE(phone.players().empty());
  EXPECT_EQ(phone.runtime().active_scene(), "Lobby");
  EXPECT_EQ(log.count_containing(LogLevel::Info, "paired with desktop"), 0);
  EXPECT_EQ(log.count_containing(LogLevel::Info, "client connected to"), 0);
}

}  // namespace
}  // namespace tiltaim::test
