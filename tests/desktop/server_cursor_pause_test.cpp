// The options bar's pause: a paused phone neither moves nor clicks the desktop's cursor, what it
// held is let go, its fires are still answered, and play gives it the cursor back. The game
// clock standing still (a paused mini-game) is no pause: positions and clicks go on, timed in
// real time.
#include <gtest/gtest.h>

#include "link/desktop_fixture.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim::test {
namespace {

class Pause : public DesktopFixture {
 protected:
  Pause() {
    add_selector();
    bar_ = &runtime_.create_object("OptionsBar").add_component<UIShortOptionsServer>();
    frame();
  }

  int moves() const {
    int n = 0;
    for (const auto& c : injected()) n += c.rfind("SetCursorPos", 0) == 0 ? 1 : 0;
    return n;
  }

  UIShortOptionsServer* bar_ = nullptr;
};

TEST_F(Pause, APausedPhoneNeitherMovesNorPressesButItsFireIsAnsweredAndPlayGivesItBack) {
  FakePhone& phone = connect_phone();
  ASSERT_TRUE(cursor_of(phone)->GyroCalibrated) << "a phone that connects drives";
  bar_->ButtonPause();
  EXPECT_FALSE(cursor_of(phone)->GyroCalibrated);
  phone.position(0.5f, 0.5f);
  phone.command("CmdFire");
  phone.command("CmdRightClic");
  phone.command("CmdRightRelease");
  phone.command("CmdReload");
  frames(5);
  EXPECT_TRUE(injected().empty()) << injected().front();
  EXPECT_EQ(phone.fire_dones(), 1) << "the phone's precise aim still ends";

  bar_->ButtonPause();
  phone.position(0.25f, 0.5f);
  frame();
  EXPECT_EQ(injected(), std::vector<std::string>(2, "SetCursorPos 480 540"))
      << "at the position's arrival and again in the frame";
}

TEST_F(Pause, WhatThePhoneHeldWhenThePauseCameIsLetGoOnTime) {
  FakePhone& phone = connect_phone();
  phone.command("CmdRightClic");
  phone.command("CmdFire");
  frame();
  ASSERT_EQ(buttons(), (std::vector<std::string>{kRightDown, kLeftDown}));
  bar_->ButtonPause();
  phone.command("CmdRightRelease");
  frames(3);
  // The fire's release comes in the frame nearest to 0.05 s of real time, paused or not.
  EXPECT_EQ(buttons(), (std::vector<std::string>{kRightDown, kLeftDown, kRightUp, kLeftUp}));
  EXPECT_FALSE(cursor_of(phone)->buttons().held(MouseButton::Left));
  EXPECT_EQ(phone.fire_dones(), 1);
}

TEST_F(Pause, APressMadeWhilePausedIsNotReleasedAfterPlay) {
  FakePhone& phone = connect_phone();
  bar_->ButtonPause();
  phone.command("CmdLeftClic");
  frame();
  bar_->ButtonPause();
  phone.command("CmdLeftRelease");
  frame();
  EXPECT_TRUE(buttons().empty()) << "no lone button-up: " << buttons().front();
}

TEST_F(Pause, OnlyTheDrivingPhoneIsPausedAndANewConnectionDrives) {
  FakePhone& first = connect_phone();
  bar_->ButtonPause();
  FakePhone& second = connect_phone();
  EXPECT_TRUE(cursor_of(second)->GyroCalibrated);
  second.position(0.5f, 0.5f);
  frame();
  EXPECT_EQ(moves(), 2) << "at the position's arrival and in the frame";
  forget_injected();
  first.command("CmdFire");
  second.leave();
  frames(5);
  EXPECT_TRUE(buttons().empty()) << "the first phone is still paused when it drives again";
}

TEST_F(Pause, AStandingGameClockIsNoPause) {
  FakePhone& phone = connect_phone();
  runtime_.set_time_scale(0.0f);
  phone.position(0.5f, 0.5f);
  phone.command("CmdFire");
  frames(4);
  EXPECT_EQ(moves(), 1 + 4) << "at the arrival, then every frame: fresh in real time";
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}));
  EXPECT_EQ(phone.fire_dones(), 1);
}

}  // namespace
}  // namespace tiltaim::test
