// Sixteen trusted phones started at once behind one address (one host, or a shared NAT), while
// four connections from that address sit in their handshakes: the desktop's cap on connections
// from one address that have not proved a trusted key closes every phone's first attempt at
// once, and each phone tries again by itself, after a pause of its own, until all are in. A
// phone that has been in once kept the desktop's key, proves its own in its hello from then on,
// and gets in at its first try beside the stalled handshakes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc_client.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPhones = 16;

TEST(PhonesBehindOneAddress, SixteenRefusedByTheAddressCapAllGetInByTryingAgain) {
  if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  TempDir dir;
  std::string trusted;
  for (int i = 0; i < kPhones; ++i) {
    const auto key = instance_fingerprint("phone", dir / ("phone" + std::to_string(i) + ".prefs"));
    ASSERT_TRUE(key) << key.message();
    trusted += *key + " phone " + std::to_string(i) + "\n";
  }
  const auto trust_file = dir.write("trusted.txt", trusted);
  const auto log = dir / "desktop.log";
  auto serving = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", log, dir / "desktop.prefs", ports);
        a.insert(a.end(),
                 {"--injector", "none", "--trust-file", trust_file.string(), "--run-for", "120"});
        return a;
      },
      log, dir / "desktop.out");
  ASSERT_TRUE(serving) << serving.message();
  const auto port = static_cast<std::uint16_t>(std::stoi(serving->ports.game));

  // Four handshakes from the phones' own address that never end: the cap (4) is reached.
  std::vector<std::unique_ptr<DocClient>> stalled;
  for (int i = 0; i < 4; ++i) {
    stalled.push_back(std::make_unique<DocClient>("127.0.0.1", "stalled " + std::to_string(i)));
    ASSERT_TRUE(stalled.back()->connect(port, /*say_hello=*/i % 2 == 0, /*finish=*/false));
  }
  const auto until = Clock::now() + 10s;
  while (Clock::now() < until && std::count_if(stalled.begin(), stalled.end(), [](const auto& s) {
                                   return s->stage() == DocClient::Stage::Connecting ||
                                          s->stage() == DocClient::Stage::Idle;
                                 }) > 0)
    for (auto& s : stalled) s->service(1);

  const auto script = dir.write(
      "phone.script", "call PersonalNetworkManager.Connect 127.0.0.1:" + serving->ports.game +
                          "\nwait 90 scene Game\n90 quit\n");
  std::vector<std::unique_ptr<ChildProcess>> phones;
  for (int i = 0; i < kPhones; ++i) {
    const std::string n = std::to_string(i);
    auto a = instance_args("phone", dir / ("phone" + n + ".log"), dir / ("phone" + n + ".prefs"),
                           serving->ports);
    a.insert(a.end(), {"--orientation", "none", "--script", script.string()});
    phones.push_back(
        std::make_unique<ChildProcess>(tiltaim_binary(), a, dir / ("phone" + n + ".out")));
  }
  // The stalled handshakes are served (and expire at the desktop's deadline) meanwhile.
  bool all_in = false;
  const auto deadline = Clock::now() + 90s;
  while (!all_in && Clock::now() < deadline) {
    for (auto& s : stalled) s->service(0);
    all_in =
        wait_for_file_text(log, "player registry: " + std::to_string(kPhones) + " players", 20ms);
  }
  const std::string desktop_log = read_file(log);
  ASSERT_TRUE(all_in) << desktop_log;
  EXPECT_NE(desktop_log.find("have not proved a trusted key yet"), std::string::npos)
      << "the cap closed the first attempts";
  int retried = 0;
  for (int i = 0; i < kPhones; ++i)
    retried +=
        count_of(read_file(dir / ("phone" + std::to_string(i) + ".log")), "trying again in") > 0;
  EXPECT_GT(retried, 0) << "phones tried again by themselves";
  std::printf("%d phones behind one address all in; %d of them tried again\n", kPhones, retried);
}

TEST(PhonesBehindOneAddress, APhoneThatWasInOnceGetsInAtItsFirstTryBesideFourStalledOnes) {
  if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  TempDir dir;
  const auto phone_prefs = dir / "phone.prefs";
  const auto key = instance_fingerprint("phone", phone_prefs);
  ASSERT_TRUE(key) << key.message();
  const auto log = dir / "desktop.log";
  auto serving = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", log, dir / "desktop.prefs", ports);
        a.insert(a.end(), {"--injector", "none", "--trust", *key, "--run-for", "180"});
        return a;
      },
      log, dir / "desktop.out");
  ASSERT_TRUE(serving) << serving.message();
  const auto port = static_cast<std::uint16_t>(std::stoi(serving->ports.game));
  const auto script = dir.write(
      "phone.script", "call PersonalNetworkManager.Connect 127.0.0.1:" + serving->ports.game +
                          "\nwait 60 scene Game\nquit\n");
  std::vector<std::unique_ptr<DocClient>> stalled;
  auto serve_stalled = [&] {
    for (size_t i = 0; i < stalled.size(); ++i) {
      DocClient& s = *stalled[i];
      s.service(0);
      if (s.stage() == DocClient::Stage::Closed || s.stage() == DocClient::Stage::Refused)
        (void)s.connect(port, /*say_hello=*/i % 2 == 0, /*finish=*/false);
    }
  };
  // Runs the phone until it is in the game and quits; its log.
  auto run_phone = [&](int run) {
    const auto phone_log = dir / ("phone" + std::to_string(run) + ".log");
    auto a = instance_args("phone", phone_log, phone_prefs, serving->ports);
    a.insert(a.end(), {"--orientation", "none", "--script", script.string()});
    ChildProcess phone(tiltaim_binary(), a, dir / ("phone" + std::to_string(run) + ".out"));
    std::optional<int> code;
    for (const auto until = Clock::now() + 90s; !code && Clock::now() < until;) {
      serve_stalled();
      code = phone.wait_exit(5ms);
    }
    EXPECT_EQ(code, 0) << read_file(phone_log);
    return read_file(phone_log);
  };

  // The first time in: the pairing handshake, which shows the phone the desktop's key.
  run_phone(0);
  ASSERT_NE(read_file(phone_prefs).find("KnownDesktopKeys"), std::string::npos)
      << read_file(phone_prefs);

  for (int i = 0; i < 4; ++i) {
    stalled.push_back(std::make_unique<DocClient>("127.0.0.1", "stalled " + std::to_string(i)));
    ASSERT_TRUE(stalled.back()->connect(port, /*say_hello=*/i % 2 == 0, /*finish=*/false));
  }
  for (const auto warm = Clock::now() + 500ms; Clock::now() < warm;) serve_stalled();
  // The stalled ones come and go at the desktop's deadline, so not every run finds all four:
  // runs until one came beyond the cap. Every run gets in at its first try.
  const std::string beyond_cap = "proved a trusted key beyond its address's cap";
  int runs = 0;
  for (int run = 1; run <= 8 && count_of(read_file(log), beyond_cap) == 0; ++run, ++runs) {
    const std::string phone_log = run_phone(run);
    EXPECT_EQ(count_of(phone_log, "client stopped"), 0) << phone_log;
  }
  const std::string desktop_log = read_file(log);
  EXPECT_GE(count_of(desktop_log, beyond_cap), 1) << desktop_log;
  EXPECT_EQ(count_of(desktop_log, "have not proved a trusted key yet"), 0) << desktop_log;
  std::printf("the phone that was in once got in beyond its address's cap in run %d\n", runs);
}

}  // namespace
}  // namespace tiltaim::test
