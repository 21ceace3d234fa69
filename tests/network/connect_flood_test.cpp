// The ENet transport under a raw connect flood (connects that never acknowledge the answer):
// half-open connects stay within their limits in all and per address, a phone's connect still
// completes while the flood goes on, and what the flood held is gone after the half-open
// timeout. Also which datagrams the guard takes for a connect to a new entry.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "platform/enet/connect_flood_guard.h"
#include "platform/enet/enet_transport.h"
#include "support/connect_flood.h"

namespace tiltaim::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Events final : TransportEvents {
  std::vector<PeerId> connected;
  void on_connected(PeerId peer) override { connected.push_back(peer); }
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId, std::span<const std::uint8_t>) override {}
};

ListenSettings server_settings() {
  ListenSettings settings;
  settings.bind_address = "127.0.0.1";
  settings.port = 0;
  settings.max_peers = 1040;
  return settings;
}

TEST(EnetConnectRequest, OnlyAWholeConnectToNoPeerCounts) {
  const auto connect = enet_connect_datagram(0x11223344, 7);
  std::vector<std::uint8_t> bytes(connect.begin(), connect.end());
  const auto request = enet_connect_request(bytes);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->channel_count, 1u);
  const std::uint8_t id[] = {0x11, 0x22, 0x33, 0x44};  // as on the wire
  EXPECT_EQ(0, std::memcmp(&request->connect_id, id, 4));

  // Without the sent time: the command starts two bytes earlier.
  std::vector<std::uint8_t> short_header = {0x0F, 0xFF};
  short_header.insert(short_header.end(), bytes.begin() + 4, bytes.end());
  EXPECT_TRUE(enet_connect_request(short_header));

  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  const Case not_connects[] = {
      {"addressed to peer 0", 1, 0x00},
      {"compressed", 0, 0xCF},
      {"a verify-connect command", 4, 0x83},
      {"no channels", 23, 0x00},
  };
  for (const Case& c : not_connects) {
    std::vector<std::uint8_t> changed = bytes;
    changed[c.at] = c.value;
    EXPECT_FALSE(enet_connect_request(changed)) << c.what;
  }
  std::vector<std::uint8_t> many_channels = bytes;
  many_channels[22] = 0x01;  // 257 channels
  EXPECT_FALSE(enet_connect_request(many_channels));
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(enet_connect_request(std::span(bytes).first(size))) << size << " bytes";
}

struct FloodCase {
  int addresses;
  int most_half_open;  // in all
};

class EnetConnectFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(EnetConnectFlood, HalfOpenConnectsStayWithinTheirLimits) {
  LogCapture log;
  EnetTransport server;
  ASSERT_TRUE(server.listen(server_settings()));
  ConnectFlood flood(flood_addresses(GetParam().addresses), server.local_port());
  ASSERT_TRUE(flood.ready(static_cast<std::size_t>(GetParam().addresses)));
  Events events;
  for (int batch = 0; batch < 40; ++batch) {
    flood.send(50);
    server.service(0, events);
    ASSERT_LE(server.half_open_peers(), GetParam().most_half_open) << "batch " << batch;
    ASSERT_LE(server.half_open_peers("127.0.2.1"), 4) << "batch " << batch;
  }
  EXPECT_TRUE(events.connected.empty());
  EXPECT_GE(server.half_open_dropped(), 2000u - static_cast<unsigned>(GetParam().most_half_open));
  EXPECT_EQ(log.count_containing(LogLevel::Warning,
                                 "ENet connect flood: dropped the unanswered connect of 127.0.2."),
            4)
      << "logged the 1st, 10th, 100th and 1000th";
}

INSTANTIATE_TEST_SUITE_P(Sources, EnetConnectFlood,
                         ::testing::Values(FloodCase{40, 64}, FloodCase{1, 4}));

TEST(EnetConnectFlood, APhoneConnectsDuringAFloodOf300PerSecondFrom40Addresses) {
  EnetTransport server;
  ASSERT_TRUE(server.listen(server_settings()));
  ConnectFlood flood(flood_addresses(40), server.local_port());
  ASSERT_TRUE(flood.ready(40));
  Events server_events, phone_events;
  const auto start = Clock::now();
  auto flood_to_now = [&] {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto due = static_cast<std::uint64_t>(elapsed * 300.0) + 1;
    if (due > flood.sent()) flood.send(static_cast<int>(due - flood.sent()));
  };
  // A second of flood first, so the half-open table is full when the phone comes.
  while (Clock::now() - start < std::chrono::seconds(1)) {
    flood_to_now();
    server.service(0.001, server_events);
  }
  ASSERT_EQ(server.half_open_peers(), 64);

  EnetTransport phone;
  ConnectSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server.local_port();
  ASSERT_TRUE(phone.connect(settings));
  const auto asked = Clock::now();
  while ((phone_events.connected.empty() || server_events.connected.empty()) &&
         Clock::now() - asked < std::chrono::seconds(20)) {
    flood_to_now();
    server.service(0.001, server_events);
    phone.service(0, phone_events);
  }
  std::printf(
      "the phone's connect completed %.1f ms into the flood's second second (%llu "
      "connects so far)\n",
      std::chrono::duration<double, std::milli>(Clock::now() - asked).count(),
      static_cast<unsigned long long>(flood.sent()));
  ASSERT_EQ(phone_events.connected.size(), 1u);
  ASSERT_EQ(server_events.connected.size(), 1u);

  // Once the flood stops, what it holds goes after the half-open timeout (2 s).
  const auto stopped = Clock::now();
  while (server.half_open_peers() > 0 && Clock::now() - stopped < std::chrono::seconds(20)) {
    server.service(0.01, server_events);
    phone.service(0, phone_events);
  }
  EXPECT_EQ(server.half_open_peers(), 0);
  EXPECT_EQ(server_events.connected.size(), 1u);
}

}  // namespace
}  // namespace tiltaim::test
