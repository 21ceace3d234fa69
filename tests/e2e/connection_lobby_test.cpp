// A desktop and a phone as a user starts them on one machine (headless, loopback broadcast):
// the phone hears the desktop, connects from its server browser, leaves with two back-key
// presses and stays in the lobby; a pause and resume drops and rebuilds the connection to the
// same desktop. Both run with --verbose and a log file; the test reads the logs with deadlines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ChildProcess;

// The buffer starts zeroed and its last byte is never offered to gethostname, so the name is
// terminated even if it is cut. wait_until_heard() expects this name in the phone's server list.
std::string host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "desktop";
  return name;
}

class DesktopAndPhone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }

  // Each role gets its own prefs file, while both get the same ports, without which they could not
  // find each other.
  std::vector<std::string> args(const char* role, const std::filesystem::path& log) const {
    return test::instance_args(role, log, dir_ / (std::string(role) + ".prefs"), ports_);
  }

  // The desktop, once it serves and announces itself, trusting this test's phone; it picks the
  // pair's ports.
  void start_desktop() {
    const auto phone = test::instance_fingerprint("phone", dir_ / "phone.prefs");
    ASSERT_TRUE(phone) << phone.message();
    auto desktop = test::start_serving_desktop(
        [&](const test::LanPorts& ports) {
          auto a = test::instance_args("desktop", desktop_log_, dir_ / "desktop.prefs", ports);
          // Never move this machine's real cursor.
          for (const char* extra : {"--injector", "none", "--run-for", "60"}) a.push_back(extra);
          for (const std::string& extra : {std::string("--trust"), *phone}) a.push_back(extra);
          return a;
        },
        desktop_log_, dir_ / "desktop.out");
    ASSERT_TRUE(desktop) << desktop.message();
    desktop_ = std::move(desktop->process);
    ports_ = desktop->ports;
    game_port_ = ports_.game;
    ASSERT_NE(test::wait_for_file_text_after(desktop_log_, "discovery: announcing", 0, 10s),
              std::string::npos)
        << test::read_file(dir_ / "desktop.out");
  }

  void start_phone(const std::string& script) {
    auto a = args("phone", phone_log_);
    for (const char* extra : {"--orientation", "none", "--script"}) a.push_back(extra);
    a.push_back(dir_.write("phone.script", script).string());
    // Taken just before the process is created, so the time wait_until_heard() reports includes
    // the phone's start-up.
    phone_started_ = Clock::now();
    phone_ = std::make_unique<ChildProcess>(test::tiltaim_binary(), a, dir_ / "phone.out");
  }

  // Waits for the phone's browser to list the desktop; returns the seconds it took from the
  // phone's start.
  double wait_until_heard() {
    const std::string entry = "server list: 1 entry: " + host_name() + "\\n127.0.0.1";
    const size_t at = test::wait_for_file_text_after(phone_log_, entry, 0, 8s);
    const double took_s = std::chrono::duration<double>(Clock::now() - phone_started_).count();
    EXPECT_NE(at, std::string::npos) << "never listed: " << entry << "\n" << phone_text();
    EXPECT_NE(test::wait_for_file_text_after(phone_log_, "guide: ServerFound", at, 1s),
              std::string::npos);
    return took_s;
  }

  // Waits for the phone's n-th connection to be accepted and for it to reach "Game"; returns
  // the log position after it.
  size_t wait_until_in_game(size_t from) {
    const size_t connected = test::wait_for_file_text_after(
        phone_log_, "client connected to 127.0.0.1:" + game_port_, from, 10s);
    EXPECT_NE(connected, std::string::npos) << phone_text();
    // npos must not be used as the start of the next search; returning it lets the caller's own
    // check stop the test.
    if (connected == std::string::npos) return connected;
    // Searching from the connection line keeps a "Game" scene of an earlier connection from
    // matching.
    const size_t game =
        test::wait_for_file_text_after(phone_log_, "scene loaded: Game", connected, 5s);
    EXPECT_NE(game, std::string::npos) << phone_text();
    return game;
  }

  std::string phone_text() const { return test::read_file(phone_log_); }
  std::string desktop_text() const { return test::read_file(desktop_log_); }

  // Declared first because the log paths below are built from it. Members are destroyed in reverse
  // order, so both child processes go before the directory they write to.
  test::TempDir dir_;
  std::filesystem::path desktop_log_ = dir_ / "desktop.log";
  std::filesystem::path phone_log_ = dir_ / "phone.log";
  test::LanPorts ports_;
  std::string game_port_;
  std::unique_ptr<ChildProcess> desktop_;
  std::unique_ptr<ChildProcess> phone_;
  Clock::time_point phone_started_;
};

TEST_F(DesktopAndPhone, PhoneHearsConnectsThenLeavesWithTwoBackPressesAndStaysInTheLobby) {
  ASSERT_NO_FATAL_FAILURE(start_desktop());
  // The lobby is watched for 1 s after the leave: a reconnection would start at once.
  start_phone(
      "wait 10 guide ServerFound\n"
      "call UINetworkScrollView.ButtonConnectToSelected\n"
      "wait 10 scene Game\n"
      "key Escape\n"
      "0.3 key Escape\n"
      "wait 10 scene Lobby\n"
      "1 quit\n");
  const double heard_s = wait_until_heard();
  std::cout << "phone listed the desktop " << heard_s << " s after it started\n";
  RecordProperty("heard_after_s", std::to_string(heard_s));
  EXPECT_LT(heard_s, 3.5) << "listening starts about 1 s in, announcements come every 1 s";

  const size_t in_game = wait_until_in_game(0);
  ASSERT_NE(in_game, std::string::npos);
  EXPECT_NE(test::wait_for_file_text_after(desktop_log_, "connection 1 from 127.0.0.1", 0, 5s),
            std::string::npos);
  const size_t registered =
      test::wait_for_file_text_after(desktop_log_, "player registry: 1 player", 0, 5s);
  EXPECT_NE(registered, std::string::npos) << desktop_text();

  const size_t stopped = test::wait_for_file_text_after(phone_log_, "client stopped", in_game, 10s);
  ASSERT_NE(stopped, std::string::npos) << phone_text();
  EXPECT_NE(test::wait_for_file_text_after(phone_log_, "scene loaded: Lobby", stopped, 5s),
            std::string::npos);
  EXPECT_NE(
      test::wait_for_file_text_after(desktop_log_, "player registry: 0 players", registered, 5s),
      std::string::npos)
      << desktop_text();

  ASSERT_EQ(phone_->wait_exit(15s), 0) << phone_text();
  const std::string after_leave = phone_text().substr(stopped);
  EXPECT_EQ(after_leave.find("client started"), std::string::npos) << "no reconnect:\n"
                                                                   << after_leave;
  EXPECT_EQ(after_leave.find("scene loaded: Game"), std::string::npos) << after_leave;
  EXPECT_EQ(test::count_of(desktop_text(), "connection 2 from"), 0);
  EXPECT_FALSE(desktop_->wait_exit(0ms)) << "a phone leaving does not end the desktop";
}

TEST_F(DesktopAndPhone, PauseAndResumeDropTheConnectionAndReconnectToTheSameDesktop) {
  ASSERT_NO_FATAL_FAILURE(start_desktop());
  start_phone(
      "wait 10 guide ServerFound\n"
      "call UINetworkScrollView.ButtonConnectToSelected\n"
      "wait 10 scene Game\n"
      "pause\n"
      "0.5 resume\n"
      "wait 10 log client stopped\n"
      "wait 10 log client connected to\n"
      "wait 10 scene Game\n"
      "quit\n");
  wait_until_heard();
  const size_t first = wait_until_in_game(0);
  ASSERT_NE(first, std::string::npos);

  const size_t stopped = test::wait_for_file_text_after(phone_log_, "client stopped", first, 10s);
  ASSERT_NE(stopped, std::string::npos) << phone_text();
  const size_t lobby =
      test::wait_for_file_text_after(phone_log_, "scene loaded: Lobby", stopped, 5s);
  ASSERT_NE(lobby, std::string::npos) << phone_text();
  EXPECT_NE(test::wait_for_file_text_after(
                phone_log_, "client started, connecting to 127.0.0.1:" + game_port_, lobby, 5s),
            std::string::npos)
      << phone_text();
  EXPECT_NE(wait_until_in_game(lobby), std::string::npos);

  const size_t closed = test::wait_for_file_text_after(desktop_log_, "connection 1 closed", 0, 5s);
  ASSERT_NE(closed, std::string::npos) << desktop_text();
  const size_t second =
      test::wait_for_file_text_after(desktop_log_, "connection 2 from 127.0.0.1", closed, 5s);
  ASSERT_NE(second, std::string::npos) << desktop_text();
  EXPECT_NE(test::wait_for_file_text_after(desktop_log_, "player registry: 1 player", second, 5s),
            std::string::npos)
      << "the desktop's registry holds the new connection's player\n"
      << desktop_text();
  ASSERT_EQ(phone_->wait_exit(15s), 0) << phone_text();
}

}  // namespace
}  // namespace tiltaim
