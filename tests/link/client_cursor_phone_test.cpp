// The phone's side of the cursor link: the per-frame position stream, the precise-aim override
// and its end, the special-action mode, the local cursor and the script operations that use it.
#include <gtest/gtest.h>

#include "core/log.h"
#include "core/operations.h"
#include "link/link_operations.h"
#include "link/phone_fixture.h"

namespace tiltaim::test {
namespace {

using PhoneCursor = PhoneFixture;

std::vector<Vec2> positions(const std::vector<SeenCall>& calls) {
  std::vector<Vec2> out;
  for (const SeenCall& c : calls) out.push_back({c.f32(0), c.f32(1)});
  return out;
}

TEST_F(PhoneCursor, NothingIsSentBeforeTheCalibrationThoughThePositionIsKept) {
  ClientCursor* cursor = connect();
  ASSERT_NE(cursor, nullptr);
  frame();
  desktop_.forget_received();  // the reload mode a new cursor asks for
  hold(5.0f, 0.0f);
  frames(3);
  EXPECT_TRUE(desktop_.commands().empty());
  EXPECT_EQ(cursor->_currentMousePosPercentX,
            GyroToMouseConvertor::state().MediumMouseCoordinate.x);
  EXPECT_EQ(cursor->_currentMousePosPercentY,
            GyroToMouseConvertor::state().MediumMouseCoordinate.y);
}

TEST_F(PhoneCursor, ACalibratedPhoneSendsItsSmoothedPositionEveryFrameAlsoWhenHeldStill) {
  ClientCursor* cursor = connect();
  ASSERT_NE(cursor, nullptr);
  GyroToMouseConvertor::DoCalibrate();
  EXPECT_TRUE(cursor->GyroCalibrated) << "the calibration marks the local cursor";
  frames(5);  // the smoothing log forgets the positions from before the calibration
  desktop_.forget_received();
  frames(3);
  const auto sent = positions(desktop_.commands_named("CmdUpdateMousePosition"));
  ASSERT_EQ(sent.size(), 3u);
  for (Vec2 p : sent) {
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    EXPECT_EQ(p, sent.front()) << "the same values, no change detection";
  }
  // Turning 5 degrees right with the default 47.5-degree screen: x = 0.5 + 5 / 47.5.
  hold(5.0f, 0.0f);
  frames(5);
  const auto turned = positions(desktop_.commands_named("CmdUpdateMousePosition"));
  EXPECT_NEAR(turned.back().x, 0.60526f, 1e-4f);
  EXPECT_NEAR(turned.back().y, 0.5f, 1e-4f);
}

TEST_F(PhoneCursor, ClearingTheCalibratedFlagStopsTheStreamAtOnce) {
  ClientCursor* cursor = connect();
  ASSERT_NE(cursor, nullptr);
  GyroToMouseConvertor::DoCalibrate();
  frames(2);
  cursor->GyroCalibrated = false;
  desktop_.forget_received();
  frames(3);
  EXPECT_TRUE(desktop_.commands().empty());
}

TEST_F(PhoneCursor, ANewOwnCursorStreamsAtOnceWhenThePhoneWasCalibratedBefore) {
  connect();
  GyroToMouseConvertor::DoCalibrate();
  frames(2);
  desktop_.despawn(kOwn);  // the connection was rebuilt: a new own object
  frame();
  desktop_.spawn(kOwn + 1, true);
  desktop_.spawn(kOwn + 2, false);  // another phone's cursor stays off
  frame();
  desktop_.forget_received();
  frame();
  const auto sent = desktop_.commands_named("CmdUpdateMousePosition");
  ASSERT_EQ(sent.size(), 1u) << "no new calibration needed";
  EXPECT_EQ(sent[0].net_id, kOwn + 1);
  EXPECT_NEAR(sent[0].f32(0), 0.5f, 1e-5f);
}

TEST_F(PhoneCursor, TheOverrideIsSentUntilTheFireIsAnswered) {
  register_link_operations();
  ClientCursor* cursor = connect();
  ASSERT_NE(cursor, nullptr);
  GyroToMouseConvertor::DoCalibrate();
  frames(5);
  ClientCursor::state().OverrideMouse = true;
  ClientCursor::state().OverrideMouseCoord = {0.2f, 0.3f};
  frame();
  ASSERT_TRUE(Operations::instance().call("ClientCursor.CmdFire", std::nullopt));
  frames(2);  // the desktop is still clicking
  desktop_.send_rpc(kOwn, "RpcFireDone");
  frame();  // the answer arrives before this frame: it already sends the aim position again
  frame();
  const auto calls = desktop_.commands();
  std::vector<std::string> seen;
  for (const SeenCall& c : calls) {
    if (c.is("CmdFire")) seen.push_back("fire");
    if (c.is("CmdUpdateMousePosition"))
      seen.push_back(c.f32(0) == 0.2f && c.f32(1) == 0.3f ? "override" : "aim");
  }
  // From the calibration on: five aim frames, then the override around the fire until the answer.
  seen.erase(seen.begin(), seen.begin() + 5);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"override", "fire", "override", "override", "aim", "aim"}));
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
}

TEST_F(PhoneCursor, ARemoteCallForAnotherPhonesCursorEndsThisPhonesOverrideToo) {
  ASSERT_NE(connect(), nullptr);
  desktop_.spawn(3, false);
  frame();
  ClientCursor::state().OverrideMouse = true;
  desktop_.send_rpc(3, "RpcFireDone");
  frame();
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
}

TEST_F(PhoneCursor, AModeChangeIsAskedForAndStoredAtOnceButReadOnlyWhenTheDesktopAnswers) {
  ClientCursor* cursor = connect();
  ASSERT_NE(cursor, nullptr);
  frame();
  desktop_.forget_received();  // the reload mode a new cursor asks for
  cursor->SetSpecialActionClic(SpecialActionClicType::MiddleClic);
  EXPECT_EQ(prefs_.get_int(ClientCursor::kReloadClickKey, -1), 2);
  frame();
  const auto asked = desktop_.commands_named("CmdChangeReloadOption");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].i32(0), 2);
  EXPECT_EQ(cursor->SpecialActionClic(), SpecialActionClicType::Nothing);
  desktop_.send_mode(kOwn, 2);
  frame();
  EXPECT_EQ(cursor->SpecialActionClic(), SpecialActionClicType::MiddleClic);
}

TEST_F(PhoneCursor, TheFullStateCarriesTheDesktopsMode) {
  ClientCursor* cursor = connect(2);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->SpecialActionClic(), SpecialActionClicType::MiddleClic);
}

TEST_F(PhoneCursor, TheStoredModeIsPushedAtEveryConnectionAndANewPhonePushesAndStoresRightClic) {
  ASSERT_NE(connect(), nullptr);
  frame();
  auto pushed = desktop_.commands_named("CmdChangeReloadOption");
  ASSERT_EQ(pushed.size(), 1u) << "a phone that never chose asks for the right button";
  EXPECT_EQ(pushed[0].i32(0), 1);
  EXPECT_EQ(prefs_.get_int(ClientCursor::kReloadClickKey, -1), 1) << "and keeps that choice";
  desktop_.despawn(kOwn);
  prefs_.set_int(ClientCursor::kReloadClickKey, 2);
  frame();
  desktop_.forget_received();
  desktop_.spawn(kOwn + 1, true);   // reconnected: a new object, whose desktop copy is at Nothing
  desktop_.spawn(kOwn + 2, false);  // another phone's cursor: it cannot send, so it does not try
  frames(2);
  pushed = desktop_.commands_named("CmdChangeReloadOption");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].net_id, kOwn + 1);
  EXPECT_EQ(pushed[0].i32(0), 2);
}

TEST_F(PhoneCursor, TheOperationsActOnTheLocalCursorAndSkipWithoutOne) {
  register_link_operations();
  start_client();
  desktop_.spawn(3, false);  // another phone's object arrives first
  desktop_.spawn(kOwn, true);
  frame();
  desktop_.forget_received();  // the mode the new cursor asked for
  auto& ops = Operations::instance();
  for (const char* name :
       {"ClientCursor.CmdFire", "ClientCursor.CmdReload", "ClientCursor.CmdLeftClic",
        "ClientCursor.CmdLeftRelease", "ClientCursor.CmdRightClic", "ClientCursor.CmdRightRelease"})
    EXPECT_TRUE(ops.call(name, std::nullopt)) << name;
  EXPECT_TRUE(ops.call("ClientCursor.SetSpecialActionClic", "2"));
  EXPECT_EQ(ops.call("ClientCursor.SetSpecialActionClic", "3").message(),
            "ClientCursor.SetSpecialActionClic: expects 0 (Nothing), 1 (RightClic) or 2 "
            "(MiddleClic)");
  EXPECT_EQ(ops.call("ClientCursor.CmdFire", "now").message(),
            "ClientCursor.CmdFire: takes no argument, got \"now\"");
  frame();
  const auto sent = desktop_.commands();
  ASSERT_EQ(sent.size(), 7u);
  for (const SeenCall& c : sent) EXPECT_EQ(c.net_id, kOwn);
  EXPECT_TRUE(sent[6].is("CmdChangeReloadOption"));

  // The own object goes (a disconnection): the cache lets go, the operations skip.
  desktop_.despawn(kOwn);
  frame();
  EXPECT_EQ(ClientCursor::InstanceLocal(), nullptr);
  EXPECT_FALSE(NetworkPlayerManager::state().MyPlayer);
  desktop_.forget_received();
  LogCapture log;
  EXPECT_TRUE(ops.call("ClientCursor.CmdFire", std::nullopt));
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "ClientCursor.CmdFire skipped"), 1);
  // The next local player's cursor takes over, with its stream off.
  desktop_.spawn(kOwn + 1, true);
  frame();
  ClientCursor* next = ClientCursor::InstanceLocal();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->net_id(), kOwn + 1);
  EXPECT_FALSE(next->GyroCalibrated);
}

TEST_F(PhoneCursor, ThePhoneKeepsTheMonitorSizeItsDesktopTellsUntilItsOwnCursorGoes) {
  ASSERT_NE(connect(), nullptr);
  const auto tell = [&](std::uint32_t w, std::uint32_t h) {
    desktop_.peer.send(desktop_.phone(), call_message(MessageType::Rpc, kOwn, kCursorComponent,
                                                      "RpcMonitorSize", w, h));
    frame();
    const ClientCursor::State& s = ClientCursor::state();
    return std::pair<std::uint32_t, std::uint32_t>{s.MonitorWidthPx, s.MonitorHeightPx};
  };
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(tell(1920, 1080), (Size{1920, 1080}));
  EXPECT_EQ(tell(0, 1080), (Size{1920, 1080})) << "no monitor has that size";
  EXPECT_EQ(tell(2560, 1440), (Size{2560, 1440}));
  desktop_.despawn(kOwn);
  frame();
  EXPECT_EQ(ClientCursor::state().MonitorWidthPx, 0u) << "the next desktop may be another";
}

}  // namespace
}  // namespace tiltaim::test
