// The tutorial walked from its first step to its last by a script, on the real program: a
// desktop and a first-time phone, both headless over loopback. The phone calibrates, sets the
// screen size, fires, reloads by aiming past an edge (its replayed orientation swings 40 degrees
// to the right and back every second), presses B twice, and goes on once the desktop's user has
// paused and resumed it from the options bar (the desktop's script presses pause every second
// from the moment the phone is there, so the phone meets a pause whenever it reaches that step).
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

TEST(TutorialWalk, AFirstTimePhoneIsWalkedFromCalibrationToLetsPlayWithARealDesktop) {
  if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  TempDir dir;
  const auto phone_key = instance_fingerprint("phone", dir / "phone.prefs");
  ASSERT_TRUE(phone_key) << phone_key.message();
  std::string desktop_script = "wait 30 players 1\n";
  for (int s = 1; s <= 90; ++s)
    desktop_script += std::to_string(s) + " call UIShortOptionsServer.ButtonPause\n";
  const auto desktop_script_file = dir.write("desktop.script", desktop_script);
  auto desktop = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", dir / "desktop.log", dir / "desktop.prefs", ports);
        for (const std::string& extra :
             {std::string("--injector"), std::string("none"), std::string("--run-for"),
              std::string("120"), std::string("--trust"), *phone_key, std::string("--script"),
              desktop_script_file.string()})
          a.push_back(extra);
        return a;
      },
      dir / "desktop.log", dir / "desktop.out");
  ASSERT_TRUE(desktop) << desktop.message();

  // Straight ahead and 40 degrees to the right by turns, half a second each: past the right
  // edge of the default 47.5-degree screen, whichever of the two the calibration takes as the
  // centre.
  std::string replay;
  for (int i = 0; i < 240; ++i)
    replay += std::to_string(0.5 * i) + (i % 2 ? " 40 0 0\n" : " 0 0 0\n");
  const auto replay_file = dir.write("phone.replay", replay);
  const auto script = dir.write("phone.script",
                                "wait 15 guide ServerFound\n"
                                "call UINetworkScrollView.ButtonConnectToSelected\n"
                                "wait 10 log tutorial showing: step 0\n"
                                "0.5 call UICalibration.ButtonCalibrate\n"
                                "wait 10 log tutorial showing: step 1\n"
                                // The size step: the menu's monitor-settings page, shown and left.
                                "0.2 call UIGameToggleMenu.ToggleMenu true\n"
                                "0.4 call UIGameClientScreen.ButtonStickPress\n"
                                "0.5 call UIGameClientScreen.ButtonStickRelease\n"
                                "0.8 call UIGameToggleMenu.ToggleMenu false\n"
                                "wait 10 log tutorial showing: step 2\n"
                                "0.3 call UIFire.ScreenClicDown\n"
                                "0.4 call UIFire.ScreenClicUp\n"
                                "wait 10 log tutorial showing: step 3\n"
                                "wait 20 log tutorial showing: step 4\n"
                                "0.2 call UIGameClientScreen.ButtonBPress\n"
                                "0.3 call UIGameClientScreen.ButtonBRelease\n"
                                "0.5 call UIGameClientScreen.ButtonBPress\n"
                                "0.6 call UIGameClientScreen.ButtonBRelease\n"
                                "wait 10 log tutorial showing: step 5\n"
                                "wait 30 log tutorial showing: step 6\n"
                                "0.3 call UITutorialGame.ButtonLetsPlay\n"
                                "0.5 quit\n");
  auto args = instance_args("phone", dir / "phone.log", dir / "phone.prefs", desktop->ports);
  for (const std::string& extra : {std::string("--orientation"), "replay:" + replay_file.string(),
                                   std::string("--script"), script.string()})
    args.push_back(extra);
  ChildProcess phone(tiltaim_binary(), args, dir / "phone.out");
  ASSERT_EQ(phone.wait_exit(120s).value_or(-1), 0) << read_file(dir / "phone.log");
  const std::string log = read_file(dir / "phone.log");
  // Every step in turn, the pause step after the desktop paused this phone.
  size_t at = 0;
  for (int step = 0; step <= 6; ++step) {
    const size_t next = log.find("tutorial showing: step " + std::to_string(step), at);
    ASSERT_NE(next, std::string::npos) << "step " << step << "\n" << log;
    if (step == 6) {
      EXPECT_NE(log.find("paused from the computer", at), std::string::npos) << log;
    }
    at = next;
  }
}

}  // namespace
}  // namespace tiltaim::test
