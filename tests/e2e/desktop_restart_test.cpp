// A desktop that is killed and started again on the same port while a calibrated phone is
// connected: no goodbye came, so the phone connects again at once from its game view, and its
// pointer moves the new desktop's cursor with no new calibration.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/pointer_road_fixture.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

TEST_F(PointerRoad, APhoneCalibratedBeforeARestartDrivesTheNewDesktopWithoutCalibrating) {
  const auto first_log = dir_ / "first.txt";
  const auto second_log = dir_ / "second.txt";
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--injector", "log:" + first_log.string(), "--display", "1920x1080"}));
  std::unique_ptr<ChildProcess> second;
  const auto trust = trust_the_phone();
  bool restarted = false;
  // 5 degrees to the right of the calibrated centre from 1.5 s on: x = 0.5 + 5 / 47.5.
  const int code = run_phone(
      "0 0 0 0\n1.5 5 0 0\n",
      [&] {
        if (restarted || read_file(first_log).find("SetCursorPos") == std::string::npos) return;
        restarted = true;
        desktop_->kill_now();  // no goodbye reaches the phone
        auto args = instance_args("desktop", dir_ / "second.log", dir_ / "desktop.prefs", ports_);
        for (const std::string& extra : {std::string("--injector"), "log:" + second_log.string()})
          args.push_back(extra);
        args.insert(args.end(), trust.begin(), trust.end());
        second = std::make_unique<ChildProcess>(tiltaim_binary(), args, dir_ / "second.out");
        EXPECT_TRUE(
            wait_for_file_text(dir_ / "second.log", "server started on port " + game_port_, 10s))
            << read_file(dir_ / "second.out");
      },
      // The first connection, then the one to the new desktop; its moves follow at once.
      "1.0 call GyroToMouseConvertor.DoCalibrate\n"
      "wait 15 log client connected to\n"
      "wait 15 log client connected to\n"
      "0.5 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  ASSERT_TRUE(restarted) << "the first desktop never moved its cursor";
  const std::string phone_log = read_file(dir_ / "phone.log");
  EXPECT_EQ(count_of(phone_log, "client started, connecting to"), 1) << phone_log;
  EXPECT_EQ(count_of(phone_log, "goodbye (lost): connecting again at once"), 1) << phone_log;
  EXPECT_EQ(count_of(phone_log, "scene loaded: Lobby"), 1) << "it stayed in its game view\n"
                                                           << phone_log;
  EXPECT_NE(read_file(second_log).find("SetCursorPos 1162 540"), std::string::npos)
      << "the new desktop's moves:\n"
      << read_file(second_log) << "\nphone:\n"
      << phone_log;
}

// A desktop that stops answering for 5 s (SIGSTOP, then SIGCONT) while its calibrated phone
// drives: the phone notices, keeps coming back by itself from its game view while the desktop
// keeps its place, and drives again once the desktop runs, with no calibration and nobody's
// help.
TEST_F(PointerRoad, ADesktopStoppedForFiveSecondsGetsItsPhoneBackByItself) {
  const auto moves = dir_ / "moves.txt";
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--injector", "log:" + moves.string(), "--display", "1920x1080"}));
  enum class Stage { Driving, Stopped, Running } stage = Stage::Driving;
  std::chrono::steady_clock::time_point stopped_at;
  int moves_before = 0;
  const int code = run_phone(
      "0 0 0 0\n1.5 5 0 0\n",
      [&] {
        const int now_moves = count_of(read_file(moves), "SetCursorPos");
        if (stage == Stage::Driving && now_moves > 0) {
          ASSERT_EQ(::kill(desktop_->pid(), SIGSTOP), 0);
          stopped_at = std::chrono::steady_clock::now();
          stage = Stage::Stopped;
        } else if (stage == Stage::Stopped && std::chrono::steady_clock::now() - stopped_at >= 5s) {
          ASSERT_EQ(::kill(desktop_->pid(), SIGCONT), 0);
          moves_before = count_of(read_file(moves), "SetCursorPos");
          stage = Stage::Running;
        } else if (stage == Stage::Running && now_moves > moves_before + 10) {
          seen_all_ = true;  // its positions move the cursor again
        }
      },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n"
      "wait 25 log client connected to\n"
      "wait 25 log client connected to\n"
      "25 quit\n");
  if (stage == Stage::Stopped) ::kill(desktop_->pid(), SIGCONT);
  EXPECT_EQ(code, 0) << read_file(dir_ / "phone.log");
  const std::string phone_log = read_file(dir_ / "phone.log");
  EXPECT_EQ(count_of(phone_log, "scene loaded: Lobby"), 1) << "it stayed in its game view\n"
                                                           << phone_log;
  EXPECT_TRUE(seen_all_) << "the phone did not drive again; phone:\n"
                         << read_file(dir_ / "phone.log") << "\ndesktop:\n"
                         << read_file(dir_ / "desktop.log");
}

}  // namespace
}  // namespace tiltaim::test
