// Pictures of every phone screen and carousel page, as a user meets them: a desktop serves
// (headless), the phone runs in its window on SDL's offscreen driver and a script walks it
// through the lobby, the tutorial's steps and the option menu's pages, taking a screenshot of
// each with the `screenshot` action. The pictures go to TILTAIM_SCREENS_DIR when it is set (the
// docs' docs/screens/), else to a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scoped_environment.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;

// The pictures; the script takes them in this order, the last one just after the fifth.
const std::vector<std::string> kScreens = {"phone_lobby_looking",
                                           "phone_lobby_found",
                                           "phone_calibration_tutorial",
                                           "phone_game_tutorial",
                                           "phone_monitor_settings",
                                           "phone_game_fire_tutorial",
                                           "phone_calibration",
                                           "phone_special_action",
                                           "phone_review_request",
                                           "phone_game_view",
                                           "phone_game_reconnecting",
                                           "phone_leave_banner",
                                           "phone_monitor_settings_chosen"};

std::string script_for(const std::filesystem::path& dir) {
  auto shot = [&](double at_s, const std::string& name) {
    return std::to_string(at_s) + " screenshot " + (dir / (name + ".png")).string() + "\n";
  };
  return shot(0.5, kScreens[0]) + "wait 10 guide ServerFound\n" + shot(0.5, kScreens[1]) +
         "0.6 call UINetworkScrollView.ButtonConnectToSelected\n"
         "wait 10 scene Game\n" +
         shot(1.0, kScreens[2]) + "1.1 call UICalibration.ButtonCalibrate\n" +
         shot(1.6, kScreens[3]) +
         // The tutorial's size button: the menu, then its monitor-settings page.
         "1.7 call UIGameToggleMenu.ToggleMenu true\n"
         "1.8 call UIGameClientScreen.ButtonStickPress\n" +
         shot(2.3, kScreens[4]) +
         // The desktop's own shape, chosen with the offer's one tap.
         "2.31 call UIMonitorSettings.ChooseDesktopRatio\n" + shot(2.39, kScreens[12]) +
         "2.4 call UIGameToggleMenu.ToggleMenu false\n" + shot(2.9, kScreens[5]) +
         "3.0 call UIGameToggleMenu.ToggleMenu true\n" + shot(3.5, kScreens[6]) +
         "3.6 call UIGameClientScreen.ButtonStickPress\n"
         "3.7 call UIGameClientScreen.ButtonStickPress\n" +
         shot(4.2, kScreens[7]) + "4.3 call UIGameClientScreen.ButtonStickPress\n" +
         shot(4.8, kScreens[8]) +
         "4.9 call UITutorialGame.ButtonLetsPlay\n"
         "5.0 call UIGameToggleMenu.ToggleMenu false\n" +
         shot(5.5, kScreens[9]) +
         // The test stops the desktop (SIGSTOP) after that picture and lets it go on after the
         // next: the phone notices, connects again at once from its game view, and is back.
         "wait 15 log connecting again at once\n" + shot(0.3, kScreens[10]) +
         "wait 20 log client connected to\n"
         "0.5 key Escape\n" +
         shot(0.8, kScreens[11]) + "0.9 quit\n";
}

// The width and height in a PNG's header.
std::pair<unsigned, unsigned> png_size(const std::string& png) {
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST(PhoneScreenshots, EveryScreenAndCarouselPageIsPictured) {
  if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  test::TempDir dir;
  const char* wanted = std::getenv("TILTAIM_SCREENS_DIR");
  const std::filesystem::path out = wanted && *wanted ? wanted : (dir / "screens").string();
  std::filesystem::create_directories(out);

  // The desktop trusts this phone, so the walk-through meets no pairing prompt.
  const auto phone_key = test::instance_fingerprint("phone", dir / "phone.prefs");
  ASSERT_TRUE(phone_key) << phone_key.message();
  auto desktop = test::start_serving_desktop(
      [&](const test::LanPorts& ports) {
        auto a = test::instance_args("desktop", dir / "desktop.log", dir / "desktop.prefs", ports);
        for (const char* extra : {"--injector", "none", "--run-for", "60"}) a.push_back(extra);
        for (const std::string& extra : {std::string("--trust"), *phone_key}) a.push_back(extra);
        return a;
      },
      dir / "desktop.log", dir / "desktop.out");
  ASSERT_TRUE(desktop) << desktop.message();

  auto args = test::instance_args("phone", dir / "phone.log", dir / "phone.prefs", desktop->ports);
  std::erase(args, std::string("--headless"));
  for (const std::string extra : {"--orientation", "emulated", "--script"}) args.push_back(extra);
  args.push_back(dir.write("phone.script", script_for(out)).string());
  test::ScopedEnvironment env;
  env.unset("DISPLAY");
  env.unset("WAYLAND_DISPLAY");
  env.set("SDL_VIDEODRIVER", "offscreen");
  test::ChildProcess phone(test::tiltaim_binary(), args, dir / "phone.out");
  // A desktop that stops answering for a while, without a goodbye.
  const pid_t desktop_pid = desktop->process->pid();
  const bool stopped = test::wait_for_file_text(dir / "phone.log", kScreens[9] + ".png", 40s) &&
                       ::kill(desktop_pid, SIGSTOP) == 0;
  const bool pictured =
      stopped && test::wait_for_file_text(dir / "phone.log", kScreens[10] + ".png", 40s);
  if (stopped) ::kill(desktop_pid, SIGCONT);
  const auto code = phone.wait_exit(60s);
  ASSERT_TRUE(pictured) << test::read_file(dir / "phone.log");
  ASSERT_EQ(code.value_or(-1), 0) << test::read_file(dir / "phone.log");

  for (const std::string& name : kScreens) {
    const auto picture = out / (name + ".png");
    ASSERT_TRUE(std::filesystem::exists(picture)) << name;
    const std::string png = test::read_file(picture);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    EXPECT_EQ(png_size(png), (std::pair<unsigned, unsigned>{540, 960})) << name;
  }
}

// Checks that each named picture was taken, as a PNG of the phone window's size.
void expect_pictures(const std::filesystem::path& out, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const auto picture = out / (name + ".png");
    ASSERT_TRUE(std::filesystem::exists(picture)) << name;
    const std::string png = test::read_file(picture);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    EXPECT_EQ(png_size(png), (std::pair<unsigned, unsigned>{540, 960})) << name;
  }
}

// What the phone says about itself, each state pictured as it happens between a real desktop and
// real phones: a phone the desktop's user refuses, back in its lobby; the game view of a phone
// that drives, of one that another phone took the pointer from (its tap takes it back), and of
// one the desktop paused; and the lobby of a phone whose desktop went away.
TEST(PhoneScreenshots, WhatThePhoneSaysAboutItselfIsPictured) {
  if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  test::TempDir dir;
  const char* wanted = std::getenv("TILTAIM_SCREENS_DIR");
  const std::filesystem::path out = wanted && *wanted ? wanted : (dir / "screens").string();
  std::filesystem::create_directories(out);
  const auto shot = [&](const char* name) { return (out / (std::string(name) + ".png")).string(); };
  // The test waits for pictures to appear: none may be left from an earlier run.
  for (const char* name : {"phone_lobby_refused", "phone_game_driving", "phone_game_not_driving",
                           "phone_game_paused", "phone_lobby_desktop_gone"})
    std::filesystem::remove(shot(name));

  // The desktop trusts the phone that is pictured and the one that takes the pointer from it; a
  // stranger asks to pair (pairing is open from the start) and is refused. Once the pictured phone
  // has taken the pointer back, the desktop pauses it.
  const auto phone_key = test::instance_fingerprint("phone", dir / "phone.prefs");
  const auto other_key = test::instance_fingerprint("phone", dir / "other.prefs");
  ASSERT_TRUE(phone_key) << phone_key.message();
  ASSERT_TRUE(other_key) << other_key.message();
  const auto desktop_script = dir.write("desktop.script",
                                        "wait 30 log pairing request from\n"
                                        "0.5 call Pairing.Refuse\n"
                                        "wait 60 log a phone asked for the pointer\n"
                                        "0.5 call UIShortOptionsServer.ButtonPause\n");
  auto desktop = test::start_serving_desktop(
      [&](const test::LanPorts& ports) {
        auto a = test::instance_args("desktop", dir / "desktop.log", dir / "desktop.prefs", ports);
        for (const std::string& extra :
             {std::string("--injector"), std::string("none"), std::string("--run-for"),
              std::string("90"), std::string("--pairing-window"), std::string("90"),
              std::string("--trust"), *phone_key, std::string("--trust"), *other_key,
              std::string("--script"), desktop_script.string()})
          a.push_back(extra);
        return a;
      },
      dir / "desktop.log", dir / "desktop.out");
  ASSERT_TRUE(desktop) << desktop.message();
  test::ScopedEnvironment env;
  env.unset("DISPLAY");
  env.unset("WAYLAND_DISPLAY");
  env.set("SDL_VIDEODRIVER", "offscreen");
  const auto windowed = [&](const char* name, const std::string& script) {
    auto args = test::instance_args("phone", dir / (std::string(name) + ".log"),
                                    dir / (std::string(name) + ".prefs"), desktop->ports);
    std::erase(args, std::string("--headless"));
    for (const std::string extra : {"--orientation", "emulated", "--script"}) args.push_back(extra);
    args.push_back(dir.write(std::string(name) + ".script", script).string());
    return args;
  };

  {
    test::ChildProcess stranger(test::tiltaim_binary(),
                                windowed("stranger",
                                         "wait 15 guide ServerFound\n"
                                         "call UINetworkScrollView.ButtonConnectToSelected\n"
                                         "wait 30 log client stopped\n"
                                         "0.5 screenshot " +
                                             shot("phone_lobby_refused") + "\n0.6 quit\n"),
                                dir / "stranger.out");
    ASSERT_EQ(stranger.wait_exit(60s).value_or(-1), 0) << test::read_file(dir / "stranger.log");
  }

  test::ChildProcess phone(
      test::tiltaim_binary(),
      windowed("phone",
               "wait 15 guide ServerFound\n"
               "call UINetworkScrollView.ButtonConnectToSelected\n"
               "wait 10 scene Game\n"
               "0.5 call UICalibration.ButtonCalibrate\n"
               "0.6 call UITutorialGame.ButtonLetsPlay\n"
               "wait 10 log this phone drives the pointer\n"
               "0.5 screenshot " +
                   shot("phone_game_driving") +
                   "\n"
                   "wait 30 log another phone drives the pointer\n"
                   "0.5 screenshot " +
                   shot("phone_game_not_driving") +
                   "\n"
                   "0.6 call UIPhoneStatus.ButtonTakeOver\n"
                   "wait 10 log this phone drives the pointer\n"
                   "wait 10 log paused from the computer\n"
                   "0.5 screenshot " +
                   shot("phone_game_paused") +
                   "\n"
                   // The desktop is stopped; nobody answers the phone's reconnection.
                   "wait 30 log could not join the desktop\n"
                   "0.5 screenshot " +
                   shot("phone_lobby_desktop_gone") + "\n0.6 quit\n"),
      dir / "phone.out");
  // The other phone connects once the pictured one drives, and so takes the pointer from it.
  ASSERT_TRUE(test::wait_for_file_text(out / "phone_game_driving.png", "PNG", 30s))
      << test::read_file(dir / "phone.log");
  auto other_args =
      test::instance_args("phone", dir / "other.log", dir / "other.prefs", desktop->ports);
  for (const std::string extra : {"--orientation", "none", "--run-for", "60", "--script"})
    other_args.push_back(extra);
  other_args.push_back(dir.write("other.script",
                                 "wait 15 guide ServerFound\n"
                                 "call UINetworkScrollView.ButtonConnectToSelected\n")
                           .string());
  test::ChildProcess other(test::tiltaim_binary(), other_args, dir / "other.out");
  ASSERT_TRUE(test::wait_for_file_text(out / "phone_game_paused.png", "PNG", 60s))
      << test::read_file(dir / "phone.log");
  ::kill(desktop->process->pid(), SIGTERM);
  ASSERT_EQ(phone.wait_exit(60s).value_or(-1), 0) << test::read_file(dir / "phone.log");
  const std::string log = test::read_file(dir / "phone.log");
  EXPECT_NE(log.find("asked the computer for the pointer"), std::string::npos) << log;

  expect_pictures(out, {"phone_lobby_refused", "phone_game_driving", "phone_game_not_driving",
                        "phone_game_paused", "phone_lobby_desktop_gone"});
}

}  // namespace
}  // namespace tiltaim
