// The ENet transport as a source of the frame loop's wait: its socket is the descriptor while it
// is open, a message wakes the receiving side's wait at once, and pending acknowledgements ask
// for prompt wakes.
#include <gtest/gtest.h>

#include "core/monotonic_clock.h"
#include "core/net/transport.h"
#include "platform/enet/enet_transport.h"
#include "platform/posix/descriptor_wait.h"

namespace tiltaim {
namespace {

struct CountingEvents final : TransportEvents {
  void on_connected(PeerId id) override {
    ++connected;
    peer = id;
  }
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId, std::span<const std::uint8_t>) override {}
  int connected = 0;
  PeerId peer = 0;
};

class TransportSource final : public WaitSource {
 public:
  explicit TransportSource(Transport& t) : transport_(t) {}
  int wait_descriptor() const override { return transport_.wait_descriptor(); }
  double wake_within_s() const override { return transport_.wake_within_s(); }
  int dispatch() override { return transport_.service(0.0, events); }
  CountingEvents events;

 private:
  Transport& transport_;
};

TEST(EnetWait, AMessageWakesTheDesktopsWaitAtOnce) {
  EnetTransport server;
  EnetTransport client;
  EXPECT_EQ(server.wait_descriptor(), -1) << "closed: nothing to wait on";
  ListenSettings listen;
  listen.bind_address = "127.0.0.1";
  listen.port = 0;
  ASSERT_TRUE(server.listen(listen));
  EXPECT_GE(server.wait_descriptor(), 0);
  ConnectSettings connect;
  connect.host = "127.0.0.1";
  connect.port = server.local_port();
  ASSERT_TRUE(client.connect(connect));
  client.flush();
  EXPECT_LT(client.wake_within_s(), 1.0) << "the connect awaits acknowledgement";

  TransportSource desktop(server);
  TransportSource phone(client);
  const double start = monotonic_now_s();
  while ((desktop.events.connected == 0 || phone.events.connected == 0) &&
         monotonic_now_s() - start < 5.0) {
    desktop.dispatch();
    phone.dispatch();
  }
  ASSERT_EQ(desktop.events.connected, 1);
  // Until nothing awaits acknowledgement, so only the socket can wake the desktop.
  while ((server.wake_within_s() < 1.0 || client.wake_within_s() < 1.0) &&
         monotonic_now_s() - start < 5.0) {
    desktop.dispatch();
    phone.dispatch();
  }
  ASSERT_GT(server.wake_within_s(), 1.0);

  DescriptorWait wait;
  wait.add(desktop);
  const std::uint8_t position[] = {1, 2, 3};
  ASSERT_TRUE(client.send(phone.events.peer, position, Delivery::UnreliableSequenced));
  client.flush();
  const double sent = monotonic_now_s();
  EXPECT_GE(wait.wait(10.0), 1);
  EXPECT_LT(monotonic_now_s() - sent, 2.0) << "woken by the message, not by the time";
  server.close(0.0);
  EXPECT_EQ(server.wait_descriptor(), -1);
}

}  // namespace
}  // namespace tiltaim
