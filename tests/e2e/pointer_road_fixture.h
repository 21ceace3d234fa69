#pragma once
// The pointer road as a user runs it on one machine: `tiltaim desktop` with a given injector and
// display size, and `tiltaim phone` that replays an orientation file and runs a script, both
// headless over loopback on ports the test picks. The desktop is started first, trusting the
// phone (--trust with the phone's fingerprint), and waited for until its server runs; the
// phone's script then connects to it directly.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace tiltaim::test {

class PointerRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }

  std::vector<std::string> common(const char* role) const {
    return instance_args(role, dir_ / (std::string(role) + ".log"),
                         dir_ / (std::string(role) + ".prefs"), ports_);
  }

  // The desktop's options that let this test's phone drive it without asking its user.
  std::vector<std::string> trust_the_phone() const {
    const auto fingerprint = instance_fingerprint("phone", dir_ / "phone.prefs");
    EXPECT_TRUE(fingerprint) << fingerprint.message();
    return {"--trust", fingerprint ? *fingerprint : std::string()};
  }

  // Starts the desktop with `extra` options and waits until its server runs; it picks the
  // pair's ports.
  void start_desktop(const std::vector<std::string>& extra) {
    const auto trust = trust_the_phone();
    auto desktop = start_serving_desktop(
        [&](const LanPorts& ports) {
          auto a = instance_args("desktop", dir_ / "desktop.log", dir_ / "desktop.prefs", ports);
          a.insert(a.end(), extra.begin(), extra.end());
          a.insert(a.end(), trust.begin(), trust.end());
          return a;
        },
        dir_ / "desktop.log", dir_ / "desktop.out");
    ASSERT_TRUE(desktop) << desktop.message();
    desktop_ = std::move(desktop->process);
    ports_ = desktop->ports;
    game_port_ = ports_.game;
  }

  // Runs the phone with the replay file and the script (times in seconds since its start) to
  // its end, calling `meanwhile` about every millisecond until then and for `linger_s` after;
  // the script's connect line is written here. Once `meanwhile` sets `seen_all_`, the phone is
  // asked to quit (SIGTERM, which it answers like a `quit`), so the script's own quit is only
  // its deadline. Returns its exit code.
  int run_phone(const std::string& replay, const std::function<void()>& meanwhile,
                const std::string& script_after_connect, double linger_s = 0.3) {
    const auto r = dir_.write("phone.replay", replay);
    const auto s = dir_.write("phone.script", "0.3 call PersonalNetworkManager.Connect 127.0.0.1:" +
                                                  game_port_ + "\n" + script_after_connect);
    auto a = common("phone");
    for (const std::string& extra : {std::string("--orientation"), "replay:" + r.string(),
                                     std::string("--script"), s.string()})
      a.push_back(extra);
    ChildProcess phone(tiltaim_binary(), a, dir_ / "phone.out");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::optional<int> code;
    seen_all_ = false;
    bool asked_to_quit = false;
    while (!code && std::chrono::steady_clock::now() < deadline) {
      meanwhile();
      if (seen_all_ && !asked_to_quit) asked_to_quit = ::kill(phone.pid(), SIGTERM) == 0;
      code = phone.wait_exit(std::chrono::milliseconds(1));
    }
    const auto linger_until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(linger_s);
    while (std::chrono::steady_clock::now() < linger_until) {
      meanwhile();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return code.value_or(-1);
  }

  std::string phone_output() const { return read_file(dir_ / "phone.out"); }
  std::string desktop_output() const { return read_file(dir_ / "desktop.out"); }

  TempDir dir_;
  bool seen_all_ = false;  // set by a test's `meanwhile` once it saw what it waits for
  std::string game_port_;
  LanPorts ports_;
  std::unique_ptr<ChildProcess> desktop_;
};

}  // namespace tiltaim::test
