// Nothing unpaired costs a real phone its place: 16, then 200, connections from addresses of
// their own that never pair, each held as long as the desktop lets it and started again as soon
// as it ends (a third never says hello, a third stops in the middle of its handshake, a third
// finishes it with a key the desktop does not know), while a trusted phone connects and drives
// the cursor within 3 s.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "doc_client.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ConnectionFlood : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }
};

TEST_P(ConnectionFlood, ATrustedPhoneDrivesWithin3sWhileConnectionsThatNeverPairComeAndGo) {
  const int count = GetParam();
  TempDir dir;
  const auto log = dir / "desktop.log";
  const auto injected = dir / "injected.log";
  DocClient phone("127.0.0.1", "trusted phone");
  auto serving = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", log, dir / "desktop.prefs", ports);
        a.insert(a.end(), {"--injector", "log:" + injected.string(), "--display", "1920x1080",
                           "--trust", phone.fingerprint(), "--run-for", "60"});
        return a;
      },
      log, dir / "desktop.out");
  ASSERT_TRUE(serving) << serving.message();
  const auto port = static_cast<std::uint16_t>(std::stoi(serving->ports.game));

  std::vector<std::unique_ptr<DocClient>> strangers;
  // Each from an address of its own, so no cap per address closes them.
  for (int i = 0; i < count; ++i)
    strangers.push_back(std::make_unique<DocClient>("127.0.1." + std::to_string(1 + i),
                                                    "stranger " + std::to_string(i)));
  auto start_again = [&](int i) {
    DocClient& s = *strangers[static_cast<size_t>(i)];
    (void)s.connect(port, /*say_hello=*/i % 3 != 0, /*finish=*/i % 3 == 2);
  };
  for (int i = 0; i < count; ++i) start_again(i);
  int restarts = 0;
  auto serve_strangers = [&] {
    for (int i = 0; i < count; ++i) {
      DocClient& s = *strangers[static_cast<size_t>(i)];
      s.service(0);
      // One not answered yet waits for the answer, ENet asking again meanwhile: starting it
      // again after a fixed time would leave its first request behind for the desktop to
      // answer later, a place held by nobody, and a busy machine that answers late would then
      // face more of those the busier it is, instead of the same strangers.
      if (s.stage() == DocClient::Stage::Closed || s.stage() == DocClient::Stage::Refused) {
        start_again(i);
        ++restarts;
      }
    }
  };
  // Long enough for the handshake deadline (2 s) to have closed the first round.
  const auto warm = Clock::now() + 3s;
  while (Clock::now() < warm) {
    serve_strangers();
    std::this_thread::sleep_for(1ms);
  }

  const auto start = Clock::now();
  ASSERT_TRUE(phone.connect(port));
  bool drives = false;
  while (!drives && Clock::now() - start < 10s) {
    serve_strangers();
    phone.service(1);
    if (phone.own_object() != 0) {
      phone.position(phone.own_object(), 0.75f, 0.5f);
      drives = read_file(injected).find("SetCursorPos 1440 540") != std::string::npos;
    }
  }
  const double took_s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d strangers (%d new attempts meanwhile): the trusted phone drives after %.3f s\n",
              count, restarts, took_s);
  ASSERT_TRUE(drives) << read_file(log);
  EXPECT_LT(took_s, 3.0);
  const std::string text = read_file(log);
  EXPECT_NE(text.find("did not finish the handshake"), std::string::npos) << text;
  EXPECT_NE(text.find("pairing is not open"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Strangers, ConnectionFlood, ::testing::Values(16, 200));

}  // namespace
}  // namespace tiltaim::test
