// The pointer road with the X11 injector under an Xvfb server the test starts itself: the X
// pointer really goes where the phone points, and an X client window under it receives the
// fire's left press and release, 0.05 s apart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/pointer_road_fixture.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

namespace tiltaim::test {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

TEST_F(PointerRoad, TheXPointerGoesWhereThePhonePointsAndAWindowReceivesTheClick) {
  XvfbServer server(kWidth, kHeight);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  XClient window(server.display());
  ASSERT_TRUE(window.connected() && window.map_window(kWidth, kHeight));
  // The desktop (a child process) finds the X server through DISPLAY.
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(start_desktop({"--injector", "xtest", "--display",
                                         std::to_string(kWidth) + "x" + std::to_string(kHeight)}));

  // 5 degrees right of the calibrated centre on the default 47.5-degree screen: x = 0.60526.
  const int want_x = static_cast<int>(kWidth * 0.60526f);
  const int want_y = kHeight / 2;
  int at_x = -1, at_y = -1;
  bool reached = false;
  XEvent press{}, release{};
  bool pressed = false, released = false;
  const int code = run_phone(
      "0 0 0 0\n2.0 5 0 0\n",
      [&] {
        if (!reached) {
          const PointerAt at = window.pointer();
          at_x = at.x;
          at_y = at.y;
          reached = std::abs(at_x - want_x) <= 1 && std::abs(at_y - want_y) <= 1;
        }
        if (!pressed) pressed = window.next_event(press, ButtonPress, 0.0);
        if (pressed && !released) released = window.next_event(release, ButtonRelease, 0.0);
        seen_all_ = reached && released;
      },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n"
      "3.0 call ClientCursor.CmdFire\n"
      "6.0 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  EXPECT_TRUE(reached) << "the pointer was last seen at " << at_x << "," << at_y;
  ASSERT_TRUE(pressed) << desktop_output();
  ASSERT_TRUE(released);
  EXPECT_EQ(press.xbutton.button, 1u);
  EXPECT_EQ(release.xbutton.button, 1u);
  EXPECT_NEAR(press.xbutton.x_root, want_x, 1);
  EXPECT_NEAR(press.xbutton.y_root, want_y, 1);
  // Server times in milliseconds: 0.05 s, give or take a frame.
  const long held_ms = static_cast<long>(release.xbutton.time - press.xbutton.time);
  EXPECT_GE(held_ms, 35);
  EXPECT_LE(held_ms, 70);
}

// Without --display the desktop aims at the real X screen: here 2560x1024 with two monitors side
// by side, the right one primary, so the pointer lands in the right half at its own place.
TEST_F(PointerRoad, WithoutADisplaySizeThePhoneAimsAtTheXScreensPrimaryMonitor) {
  XvfbServer server(2560, 1024);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  XClient desktop(server.display());
  ASSERT_TRUE(desktop.connected());
  ASSERT_TRUE(desktop.set_monitor("LEFT", 0, 0, 1280, 1024, false));
  ASSERT_TRUE(desktop.set_monitor("RIGHT", 1280, 0, 1280, 1024, true));
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(start_desktop({"--injector", "xtest"}));

  // 5 degrees right on the default 47.5-degree screen: 0.60526 of the primary monitor's width.
  const PointerAt want{1280 + static_cast<int>(1280 * 0.60526f), 512};
  PointerAt at{-1, -1};
  const int code = run_phone(
      "0 0 0 0\n2.0 5 0 0\n",
      [&] {
        if (!(at == want)) at = desktop.pointer();
        seen_all_ = at == want;
      },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n6.0 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  EXPECT_EQ(at, want) << "the pointer was last seen at " << at.x << "," << at.y << "\n"
                      << desktop_output();
  EXPECT_NE(
      read_file(dir_ / "desktop.log").find("the phones aim at a monitor of 1280x1024 at 1280,0"),
      std::string::npos);
}

// The desktop reads the screen again when it changes while a phone aims: the X screen of
// 2560x1024 is one monitor at first, then two side by side with the right one primary; the same
// aim then lands on the new primary monitor at its own place.
TEST_F(PointerRoad, AChangeOfMonitorsWhileAimingMovesThePointerOntoTheNewPrimaryMonitor) {
  XvfbServer server(2560, 1024);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  XClient desktop(server.display());
  ASSERT_TRUE(desktop.connected());
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(start_desktop({"--injector", "xtest"}));

  // 5 degrees right on the default 47.5-degree screen: 0.60526 of the aimed-at width.
  const PointerAt whole{static_cast<int>(2560 * 0.60526f), 512};
  const PointerAt right{1280 + static_cast<int>(1280 * 0.60526f), 512};
  PointerAt at{-1, -1};
  bool changed = false, reached = false;
  const int code = run_phone(
      "0 0 0 0\n2.0 5 0 0\n",
      [&] {
        if (reached) return;
        at = desktop.pointer();
        if (!changed && at == whole) {
          changed = desktop.set_monitor("LEFT", 0, 0, 1280, 1024, false) &&
                    desktop.set_monitor("RIGHT", 1280, 0, 1280, 1024, true);
          EXPECT_TRUE(changed);
        }
        reached = changed && at == right;
        seen_all_ = reached;
      },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n10.0 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  EXPECT_TRUE(changed) << "the pointer never reached " << whole.x << "," << whole.y
                       << " on the whole screen; last seen at " << at.x << "," << at.y;
  EXPECT_TRUE(reached) << "after the change the pointer was last seen at " << at.x << "," << at.y
                       << "\n"
                       << desktop_output();
  const std::string log = read_file(dir_ / "desktop.log");
  EXPECT_NE(log.find("the phones aim at a monitor of 2560x1024 at 0,0"), std::string::npos) << log;
  EXPECT_NE(log.find("the phones aim at a monitor of 1280x1024 at 1280,0"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace tiltaim::test
