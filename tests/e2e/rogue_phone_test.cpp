// The desktop program against a client written from docs/protocol.md (doc_client.h): an
// unpaired client that completes its handshake and sends positions, clicks and mode changes
// moves and clicks nothing and is handed no cursor until the desktop's user accepts it; then it
// drives, and it reconnects without a prompt. Replayed and bit-flipped sealed messages, and a
// second pairing request while one is pending, are refused, counted and logged once.
//
// TILTAIM_ROGUE_SECONDS sets how long the unpaired client sends (5 s by default; 58 s gives the
// minute a pairing request may wait, less the time to accept).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "doc_client.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double rogue_seconds() {
  const char* text = std::getenv("TILTAIM_ROGUE_SECONDS");
  return text && *text ? std::atof(text) : 5.0;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Services `client` until `done` or `timeout`.
bool serve_until(DocClient& client, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = 10s) {
  const auto end = Clock::now() + timeout;
  while (!done() && Clock::now() < end) client.service(5);
  return done();
}

class RoguePhone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }
  // A headless desktop whose injector writes to injected.log; `extra` are more options.
  void start_desktop(std::vector<std::string> extra) {
    auto serving = start_serving_desktop(
        [&](const LanPorts& ports) {
          auto a = instance_args("desktop", log_, dir_ / "desktop.prefs", ports);
          a.insert(a.end(), {"--injector", "log:" + injected_.string(), "--display", "1920x1080"});
          a.insert(a.end(), extra.begin(), extra.end());
          return a;
        },
        log_, dir_ / "desktop.out");
    ASSERT_TRUE(serving) << serving.message();
    desktop_ = std::move(*serving);
    port_ = static_cast<std::uint16_t>(std::stoi(desktop_.ports.game));
  }
  std::string log() const { return read_file(log_); }
  std::string injected() const {
    return std::filesystem::exists(injected_) ? read_file(injected_) : std::string();
  }

  TempDir dir_;
  std::filesystem::path log_ = dir_ / "desktop.log";
  std::filesystem::path injected_ = dir_ / "injected.log";
  ServingDesktop desktop_;
  std::uint16_t port_ = 0;
};

TEST_F(RoguePhone, AnUnpairedClientDrivesNothingUntilAcceptedThenDrivesAndReconnectsSilently) {
  const double hold_s = rogue_seconds();
  DocClient rogue("127.0.0.1", "rogue phone");
  // The desktop's user accepts once the rogue has sent for hold_s.
  const auto script =
      dir_.write("desktop.txt", "wait 30 log pairing request from\n" +
                                    std::to_string(hold_s + 1.0) + " call Pairing.Accept\n");
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--script", script.string(), "--pairing-window", "120", "--run-for",
                     std::to_string(static_cast<int>(hold_s) + 60)}));

  ASSERT_TRUE(rogue.connect(port_));
  ASSERT_TRUE(serve_until(rogue, [&] { return !rogue.code().empty(); }))
      << "stage " << static_cast<int>(rogue.stage()) << "\n"
      << log();
  EXPECT_EQ(rogue.stage(), DocClient::Stage::Pending);
  EXPECT_NE(log().find("pairing code of connection 1 from 127.0.0.1"), std::string::npos) << log();
  EXPECT_NE(log().find(" is " + rogue.code()), std::string::npos)
      << "the code computed from the document is the one the desktop shows\n"
      << log();

  // Positions every frame, and every 0.1 s a click, a release, a fire, a reload or a mode
  // change, for the object ids a first phone would get.
  const std::vector<std::uint16_t> buttons = {kCallLeftClic, kCallLeftRelease, kCallRightClic,
                                              kCallFire, kCallReload};
  const auto start = Clock::now();
  int frame = 0;
  std::uint64_t sent = 0;
  while (Clock::now() - start < std::chrono::duration<double>(hold_s)) {
    const float t = static_cast<float>(frame) / 60.0f;
    for (std::uint32_t object = 1; object <= 2; ++object) {
      rogue.position(object, 0.5f + 0.3f * std::sin(t), 0.5f);
      ++sent;
      if (frame % 6 == 0) {
        if ((frame / 6) % 6 == 5)
          rogue.command(object, kCallChangeReloadOption, {1, 0, 0, 0});
        else
          rogue.command(object, buttons[static_cast<size_t>((frame / 6) % 6)]);
        ++sent;
      }
    }
    rogue.service(16);
    ++frame;
  }
  EXPECT_EQ(rogue.stage(), DocClient::Stage::Pending);
  EXPECT_EQ(injected(), "") << "0 injected calls from the unpaired client";
  const std::string held = log();
  EXPECT_EQ(held.find("guide: Connected"), std::string::npos) << "0 cursor hand-overs\n" << held;
  EXPECT_EQ(held.find("is the trusted phone"), std::string::npos) << held;
  EXPECT_NE(held.find("has not accepted its pairing request"), std::string::npos) << held;
  std::printf("unpaired client: %llu messages over %.0f s, 0 injected, 0 hand-overs\n",
              static_cast<unsigned long long>(sent), hold_s);

  // Accepted: the same client drives.
  ASSERT_TRUE(serve_until(
      rogue, [&] { return rogue.own_object() != 0; }, 10s))
      << log();
  EXPECT_NE(log().find("paired with phone \"rogue phone\""), std::string::npos);
  // Whether a position moves the cursor, seen in what was injected after `from` bytes.
  auto drive = [&](size_t from) {
    return serve_until(
        rogue,
        [&] {
          rogue.position(rogue.own_object(), 0.25f, 0.5f);
          return injected().find("SetCursorPos 480 540", from) != std::string::npos;
        },
        5s);
  };
  EXPECT_TRUE(drive(0)) << injected();
  rogue.command(rogue.own_object(), kCallFire);
  EXPECT_TRUE(wait_for_file_text(injected_, "mouse_event 4 ", 5s)) << "the fire's release";

  // A trusted phone comes back without a prompt.
  rogue.disconnect();
  rogue.service(100);
  const size_t before = injected().size();
  ASSERT_TRUE(rogue.connect(port_));
  const auto again = Clock::now();
  ASSERT_TRUE(serve_until(
      rogue, [&] { return rogue.own_object() != 0; }, 5s))
      << log();
  EXPECT_TRUE(rogue.code().empty()) << "no pairing code the second time";
  EXPECT_TRUE(drive(before));
  std::printf("trusted reconnection: driving after %.0f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - again).count());
  EXPECT_EQ(count_of(log(), "pairing request from"), 1u) << log();
}

TEST_F(RoguePhone, ReplaysBitFlipsAndASecondPairingRequestAreRefusedCountedAndLoggedOnce) {
  DocClient phone("127.0.0.1", "trusted phone");
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--trust", phone.fingerprint(), "--pairing-window", "60", "--run-for", "60"}));
  ASSERT_TRUE(phone.connect(port_));
  ASSERT_TRUE(serve_until(phone, [&] { return phone.own_object() != 0; })) << log();

  // Aiming first, as a phone does: the desktop has linked the new cursor once it moves.
  ASSERT_TRUE(serve_until(phone, [&] {
    phone.position(phone.own_object(), 0.5f, 0.5f);
    return injected().find("SetCursorPos 960 540") != std::string::npos;
  }));
  // A capture replayed: one fire, sent once and then nine times more as it was captured.
  phone.command(phone.own_object(), kCallFire);
  const std::vector<std::uint8_t> fire = phone.last_sent();
  ASSERT_TRUE(wait_for_file_text(injected_, "mouse_event 4 ", 5s));
  for (int i = 0; i < 9; ++i) phone.send_raw(fire);
  // Bit flips: a position with one bit of its counter, ciphertext or tag flipped, nine ways.
  // Bit flips: a position not sent yet, with one bit of its ciphertext or tag flipped, nine
  // ways; then the position itself, which still opens (a forgery does not use up its counter).
  const std::vector<std::uint8_t> position = phone.sealed_position(phone.own_object(), 0.1f, 0.1f);
  for (size_t i = 0; i < 9; ++i) {
    std::vector<std::uint8_t> flipped = position;
    const size_t at = 2 + i * (flipped.size() - 3) / 8;
    flipped[at] ^= static_cast<std::uint8_t>(1u << (i % 8));
    phone.send_raw(flipped);
  }
  phone.send_raw(position);
  // A second request from one address while one from there is pending, twice.
  DocClient first("127.0.0.2", "first stranger"), second("127.0.0.2", "second stranger");
  ASSERT_TRUE(first.connect(port_));
  ASSERT_TRUE(serve_until(first, [&] { return !first.code().empty(); })) << log();
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(second.connect(port_));
    EXPECT_TRUE(serve_until(second, [&] { return second.stage() == DocClient::Stage::Refused; }))
        << log();
    EXPECT_EQ(second.refusal_reason(), 4) << "another pairing request is waiting";
  }
  EXPECT_EQ(first.stage(), DocClient::Stage::Pending) << "the first request stays";
  const auto settle = Clock::now() + 1s;
  while (Clock::now() < settle) {
    phone.service(5);
    first.service(0);
  }

  const std::string text = log();
  const std::string clicks = injected();
  EXPECT_EQ(count_of(clicks, "mouse_event 2 "), 1u) << "one left press: the replays did nothing\n"
                                                    << clicks;
  // The desktop moves the cursor there again every frame for 0.5 s.
  EXPECT_NE(clicks.find("SetCursorPos 192 108"), std::string::npos)
      << "the unchanged position still opens after its forgeries";
  EXPECT_EQ(count_of(text, "it repeats one already received"), 1u) << text;
  EXPECT_EQ(count_of(text, "it does not verify"), 1u) << text;
  EXPECT_EQ(count_of(text, "another pairing request is waiting"), 1u) << text;
  EXPECT_EQ(count_of(text, "pairing request from"), 1u) << text;
}

}  // namespace
}  // namespace tiltaim::test
