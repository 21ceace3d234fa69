// A paired phone against the real desktop while a raw ENet connect flood runs (300 connects a
// second from 40 addresses, none ever completed) and four handshakes from the phone's own
// address stall (each started again as soon as the desktop closes it): the phone proves its key
// in its hello and drives within 3 s, time after time, also when it comes beyond its address's
// cap on unproved connections. The desktop logs the flood.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "doc_client.h"
#include "support/connect_flood.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RawConnectFlood, APairedPhoneDrivesWithin3sUnderTheFloodAndBesideStalledHandshakes) {
  if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  TempDir dir;
  const auto log = dir / "desktop.log";
  const auto injected = dir / "injected.log";
  DocClient phone("127.0.0.1", "paired phone");
  auto serving = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", log, dir / "desktop.prefs", ports);
        a.insert(a.end(), {"--injector", "log:" + injected.string(), "--display", "1920x1080",
                           "--trust", phone.fingerprint(), "--run-for", "120"});
        return a;
      },
      log, dir / "desktop.out");
  ASSERT_TRUE(serving) << serving.message();
  const auto port = static_cast<std::uint16_t>(std::stoi(serving->ports.game));

  // The phone paired before: its pairing handshake showed it the desktop's key.
  ASSERT_TRUE(phone.connect(port));
  for (const auto until = Clock::now() + 30s;
       phone.stage() != DocClient::Stage::Welcomed && Clock::now() < until;)
    phone.service(5);
  ASSERT_EQ(phone.stage(), DocClient::Stage::Welcomed) << read_file(log);
  ASSERT_TRUE(phone.knows_desktop());
  phone.disconnect();

  ConnectFlood flood(flood_addresses(40), port);
  ASSERT_TRUE(flood.ready(40));
  const auto flood_start = Clock::now();
  auto flood_to_now = [&] {
    const double elapsed = std::chrono::duration<double>(Clock::now() - flood_start).count();
    const auto due = static_cast<std::uint64_t>(elapsed * 300.0) + 1;
    if (due > flood.sent()) flood.send(static_cast<int>(due - flood.sent()));
  };
  // Half of them never say hello, half never finish; each starts again once it was closed.
  std::vector<std::unique_ptr<DocClient>> stalled;
  for (int i = 0; i < 4; ++i)
    stalled.push_back(std::make_unique<DocClient>("127.0.0.1", "stalled " + std::to_string(i)));
  auto start_again = [&](int i) {
    (void)stalled[static_cast<size_t>(i)]->connect(port, /*say_hello=*/i % 2 == 0,
                                                   /*finish=*/false);
  };
  for (int i = 0; i < 4; ++i) start_again(i);
  auto serve_others = [&] {
    flood_to_now();
    for (int i = 0; i < 4; ++i) {
      DocClient& s = *stalled[static_cast<size_t>(i)];
      s.service(0);
      if (s.stage() == DocClient::Stage::Closed || s.stage() == DocClient::Stage::Refused)
        start_again(i);
    }
  };
  // Long enough for the flood to have sent more connects than the desktop has peers (1,040),
  // and for the stalled ones to have been closed at their deadline and started again.
  for (const auto warm = Clock::now() + 5s; Clock::now() < warm;) {
    serve_others();
    phone.service(1);
  }

  // Five tries, and more until one came beyond its address's cap (the stalled ones come and go,
  // so not every try finds all four there); every try must drive within 3 s.
  const std::string beyond_cap = "proved a trusted key beyond its address's cap";
  std::vector<double> took_s;
  int beyond = 0;
  for (int attempt = 0; attempt < 16 && (attempt < 5 || beyond == 0); ++attempt) {
    const int px = 1000 + 10 * attempt;
    const std::string moved = "SetCursorPos " + std::to_string(px) + " 540";
    const float x = (static_cast<float>(px) + 0.5f) / 1920.0f;
    const auto start = Clock::now();
    ASSERT_TRUE(phone.connect(port, true, true, /*prove=*/true));
    bool drives = false;
    while (!drives && Clock::now() - start < 20s) {
      serve_others();
      phone.service(1);
      if (phone.own_object() != 0) {
        phone.position(phone.own_object(), x, 0.5f);
        drives = read_file(injected).find(moved) != std::string::npos;
      }
    }
    took_s.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    ASSERT_TRUE(drives) << "attempt " << attempt << "\n" << read_file(log);
    beyond = count_of(read_file(log), beyond_cap);
    phone.disconnect();
    for (const auto settle = Clock::now() + 200ms; Clock::now() < settle;) {
      serve_others();
      phone.service(1);
    }
  }
  const std::string text = read_file(log);
  std::printf(
      "%zu tries under %llu flood connects, %d beyond the address's cap: the phone drove "
      "after %.3f s at most, %.3f s at least\n",
      took_s.size(), static_cast<unsigned long long>(flood.sent()), beyond,
      *std::max_element(took_s.begin(), took_s.end()),
      *std::min_element(took_s.begin(), took_s.end()));
  EXPECT_GE(beyond, 1) << "no try came while four handshakes from its address stalled";
  for (const double t : took_s) EXPECT_LT(t, 3.0);
  EXPECT_NE(text.find("ENet connect flood: dropped the unanswered connect of 127.0.2."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("did not finish the handshake"), std::string::npos) << text;
}

}  // namespace
}  // namespace tiltaim::test
