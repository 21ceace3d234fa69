// The desktop's copy of a phone's cursor: positions, button commands, the timed fire and
// special-action clicks, the remote call back and the replicated mode, over the real networking
// layer with hand-driven phones.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/mouse_injector.h"
#include "link/desktop_fixture.h"

namespace tiltaim::test {
namespace {

class DesktopCursor : public DesktopFixture {
 protected:
  DesktopCursor() {
    add_selector();
    frame();  // the selector starts and subscribes
  }
};

TEST_F(DesktopCursor, FireClicksWhereThePositionsBeforeItPutTheCursorThenAnswersTheFire) {
  FakePhone& phone = connect_phone();
  phone.position(0.25f, 0.5f);
  frame();
  phone.command("CmdFire");
  frame();
  // The press is injected as the command is handled, at the cursor's current position.
  const auto press = std::find(injected().begin(), injected().end(), kLeftDown);
  ASSERT_NE(press, injected().end());
  ASSERT_NE(press, injected().begin());
  EXPECT_EQ(*(press - 1), "SetCursorPos 480 540");
  EXPECT_EQ(phone.fire_dones(), 0);
  frame();
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{kLeftDown}) << "released before 0.05 s";
  frame();  // 0.045 s after the frame of the press: the frame nearest to 0.05 s
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}));
  EXPECT_EQ(phone.fire_dones(), 1) << "RpcFireDone follows the release";
}

TEST_F(DesktopCursor, TwoFiresWithinTheClickOverlapAndBothAnswer) {
  FakePhone& phone = connect_phone();
  phone.command("CmdFire");
  frame();
  phone.command("CmdFire");
  frames(5);
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftDown, kLeftUp, kLeftUp}));
  EXPECT_EQ(phone.fire_dones(), 2);
}

TEST_F(DesktopCursor, AFireOfOnePhoneAnswersEveryPhone) {
  FakePhone& a = connect_phone();
  FakePhone& b = connect_phone();
  a.command("CmdFire");
  frames(5);
  // B holds A's object too, and its override is one flag per phone: it is told as well.
  EXPECT_EQ(a.fire_dones(), 1);
  ASSERT_EQ(b.fire_dones(), 1);
  for (const SeenCall& c : b.peer.calls(MessageType::Rpc))
    if (c.is("RpcFireDone")) {
      EXPECT_EQ(c.net_id, a.own);
    }
}

TEST_F(DesktopCursor, ButtonCommandsPressAndReleaseTheirButtons) {
  FakePhone& phone = connect_phone();
  for (const char* name : {"CmdLeftClic", "CmdLeftRelease", "CmdRightClic", "CmdRightRelease"}) {
    phone.command(name);
    frame();
  }
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp, kRightDown, kRightUp}));
}

struct ModeCase {
  std::int32_t mode;
  std::vector<std::string> click;  // what the reload and the special-action commands inject
};

class SpecialActionByMode : public DesktopCursor, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SpecialActionByMode, ReloadAndSpecialActionCommandsFollowTheMode) {
  FakePhone& phone = connect_phone();
  phone.command("CmdChangeReloadOption", GetParam().mode);
  phone.command("CmdReload");
  frame();
  const size_t pressed = buttons().size();
  frames(2);
  EXPECT_EQ(buttons().size(), pressed) << "released before 0.05 s";
  frame();
  EXPECT_EQ(buttons(), GetParam().click);
  forget_injected();
  phone.command("CmdSpecialActionClic");
  phone.command("CmdSpecialActionRelease");
  frame();
  EXPECT_EQ(buttons(), GetParam().click);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpecialActionByMode,
                         ::testing::Values(ModeCase{0, {}}, ModeCase{1, {kRightDown, kRightUp}},
                                           ModeCase{2, {kMiddleDown, kMiddleUp}}, ModeCase{7, {}},
                                           ModeCase{-1, {}}));

TEST_F(DesktopCursor, AModeChangeDuringTheReloadReleasesTheButtonThatWasPressed) {
  FakePhone& phone = connect_phone();
  phone.command("CmdChangeReloadOption", std::int32_t{1});
  phone.command("CmdReload");
  phone.command("CmdChangeReloadOption", std::int32_t{2});
  frames(4);
  EXPECT_EQ(buttons(), (std::vector<std::string>{kRightDown, kRightUp}));
}

TEST_F(DesktopCursor, ModeChangesReplicateOnlyWhenTheModeChanges) {
  FakePhone& a = connect_phone();
  a.command("CmdChangeReloadOption", std::int32_t{1});
  frame();
  a.command("CmdChangeReloadOption", std::int32_t{1});
  frame();
  a.command("CmdChangeReloadOption", std::int32_t{2});
  frame();
  EXPECT_EQ(cursor_of(a)->SpecialActionClic(), SpecialActionClicType::MiddleClic);
  EXPECT_EQ(a.modes_of(a.own), (std::vector<std::int32_t>{0, 1, 2}))
      << "full state at first sight, then one update per change";
  // A phone that connects later receives the current mode in the object's full state.
  FakePhone& b = connect_phone();
  EXPECT_EQ(b.modes_of(a.own), (std::vector<std::int32_t>{2}));
}

TEST_F(DesktopCursor, APositionThatIsNotFiniteIsIgnored) {
  FakePhone& phone = connect_phone();
  phone.position(0.5f, 0.5f);
  frame();
  const float stamped = cursor_of(phone)->_lastTimeUpdateMousePos;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto [x, y] : {std::pair{nan, 0.5f}, {0.5f, inf}, {-inf, nan}}) {
    phone.position(x, y);
    frame();
  }
  EXPECT_EQ(cursor_of(phone)->_currentMousePosPercentX, 0.5f);
  EXPECT_EQ(cursor_of(phone)->_lastTimeUpdateMousePos, stamped) << "its time is not refreshed";
  for (const auto& call : injected()) EXPECT_EQ(call, "SetCursorPos 960 540");
}

TEST_F(DesktopCursor, ACursorThatGoesAwayDuringAClickReleasesItsButtons) {
  FakePhone& phone = connect_phone();
  phone.command("CmdRightClic");
  phone.command("CmdFire");
  frame();
  phone.leave();
  frame();
  EXPECT_EQ(cursor_of(phone), nullptr) << "the object went with its connection";
  frames(5);
  // Released at once, each exactly once; the fire ends at its wait without another release.
  EXPECT_EQ(buttons(), (std::vector<std::string>{kRightDown, kLeftDown, kLeftUp, kRightUp}));
}

TEST_F(DesktopCursor, WhatALostPhoneHeldIsReleasedAtOnceWhileItsCursorIsKept) {
  FakePhone& phone = connect_phone();
  phone.command("CmdRightClic");
  phone.command("CmdFire");
  frame();
  phone.vanish();
  frame();
  ASSERT_NE(cursor_of(phone), nullptr) << "kept for the phone to come back";
  EXPECT_EQ(buttons(), (std::vector<std::string>{kRightDown, kLeftDown, kLeftUp, kRightUp}));
  frames(5);
  EXPECT_EQ(buttons().size(), 4u) << "the fire's own release finds nothing held";
}

TEST_F(DesktopCursor, ReleasedButtonsAreNotReleasedAgainWhenTheCursorGoesAway) {
  FakePhone& phone = connect_phone();
  phone.command("CmdFire");
  frames(4);
  phone.leave();
  frames(2);
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}));
}

// An injector that cannot inject, as on a desktop without any backend.
class RefusingInjector final : public MouseInjector {
 public:
  VoidResult move_to(int, int) override { return Error{"test"}; }
  VoidResult set_button(MouseButton, ButtonState) override { return Error{"test"}; }
};

TEST_F(DesktopCursor, AnInjectorThatCannotInjectIsReportedOnceAndTheFireStillAnswers) {
  RefusingInjector refusing;
  platform().injector = &refusing;
  LogCapture log;
  FakePhone& phone = connect_phone();
  phone.position(0.5f, 0.5f);
  for (int i = 0; i < 3; ++i) {
    phone.command("CmdFire");
    frames(4);
  }
  EXPECT_EQ(phone.fire_dones(), 3) << "a failing press does not end the click";
  EXPECT_EQ(log.count_containing(LogLevel::Error, "mouse_event is not supported here"), 1);
  // Three presses tried; a press that did not go down is not released.
  EXPECT_EQ(runtime_.error_count("ClientCursor.DoFire", "mouse_event is not supported here: test"),
            3);
  EXPECT_EQ(log.count(LogLevel::Error,
                      "ServerCursorSelect.update: SetCursorPos is not supported here: test"),
            1);
}

// A desktop whose scene holds no selector: its phones get no back-link and drive nothing.
class DesktopWithoutSelector : public DesktopFixture {};

TEST_F(DesktopWithoutSelector, APhoneWithoutABackLinkInjectsNothingButItsFireIsAnswered) {
  FakePhone& phone = connect_phone();
  phone.position(0.5f, 0.5f);
  phone.command("CmdLeftClic");
  phone.command("CmdFire");
  frames(5);
  EXPECT_TRUE(injected().empty());
  EXPECT_EQ(phone.fire_dones(), 1);
}

TEST_F(DesktopCursor, TheClickWaitsOnRealTimeWhileTheGameClockStands) {
  FakePhone& phone = connect_phone();
  runtime_.set_time_scale(0.0f);
  phone.command("CmdFire");
  frames(4);
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}));
  EXPECT_EQ(phone.fire_dones(), 1);
}

// A phone that finishes its handshake and, in the same burst, sends `press` for the object the
// desktop is about to give it: the desktop admits it and handles the press in one network
// service, before the next frame starts the new cursor. Then `release`, a frame later.
struct EarlyPress {
  const char* press;
  const char* release;  // nullptr for a click the desktop releases by itself
  std::vector<std::string> injected;
};

class PressWithTheAdmission : public DesktopCursor,
                              public ::testing::WithParamInterface<EarlyPress> {};

TEST_P(PressWithTheAdmission, IsPressedAndReleasedInOrder) {
  phones_.push_back(std::make_unique<FakePhone>(wire_, layer_.server_port()));
  FakePhone& phone = *phones_.back();
  for (int i = 0;
       i < 10 && (phone.peer.connected.empty() || !phone.peer.sessions.established(phone.server()));
       ++i) {
    phone.progress();
    layer_.service(0.0);
    phone.peer.service();
  }
  ASSERT_TRUE(phone.peer.sessions.established(phone.server()));
  ASSERT_TRUE(NetworkPlayerManager::GetAllPlayerGameObject().empty()) << "not admitted yet";
  phone.own = 1;  // the first object this desktop makes
  phone.command(GetParam().press);
  layer_.service(0.0);
  ASSERT_NE(cursor_of(phone), nullptr) << "admitted in this service";
  EXPECT_FALSE(cursor_of(phone)->started()) << "the cursor starts with the next frame";
  frame();
  if (GetParam().release) phone.command(GetParam().release);
  frames(4);
  EXPECT_EQ(buttons(), GetParam().injected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PressWithTheAdmission,
    ::testing::Values(EarlyPress{"CmdLeftClic", "CmdLeftRelease", {kLeftDown, kLeftUp}},
                      EarlyPress{"CmdRightClic", "CmdRightRelease", {kRightDown, kRightUp}},
                      EarlyPress{"CmdFire", nullptr, {kLeftDown, kLeftUp}}));

TEST_F(DesktopWithoutSelector, AReleaseWhosePressWentNowhereInjectsNothing) {
  FakePhone& phone = connect_phone();
  phone.command("CmdLeftClic");
  phone.command("CmdRightClic");
  frame();
  add_selector();
  frame();  // the selector starts and links the phone, which now drives
  ASSERT_NE(cursor_of(phone)->ServerOnlyServerCursorSelect_.get(), nullptr);
  phone.command("CmdLeftRelease");
  phone.command("CmdRightRelease");
  frame();
  EXPECT_TRUE(buttons().empty()) << "no lone button-up: " << buttons().front();
  phone.command("CmdLeftClic");
  phone.command("CmdLeftRelease");
  frame();
  EXPECT_EQ(buttons(), (std::vector<std::string>{kLeftDown, kLeftUp}));
}

}  // namespace
}  // namespace tiltaim::test
