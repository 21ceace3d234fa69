// The fire screen (precise and direct styles, arcade A and B, the state colours, the freeze and
// its end), the off-screen reload, the pointer preview and the calibration screen.
#include <gtest/gtest.h>

#include "core/ui/toggle.h"
#include "phone_ui/phone_ui_fixture.h"
#include "phone_ui/special_action_do.h"
#include "phone_ui/ui_calibration.h"
#include "phone_ui/ui_fire.h"
#include "phone_ui/ui_mouse_show.h"

namespace tiltaim::test {
namespace {

using Strings = std::vector<std::string>;
// The state image's resting colour; the tests expect it back as soon as a button or the touch is
// released.
constexpr Colour kWhite{1, 1, 1, 1};

// Each test starts connected but not calibrated, with the desktop's record emptied, so the command
// lists can be compared whole. Tests that need a known pointer call calibrate() first.
class FireScreen : public PhoneUiFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(connect(), nullptr);
    desktop_.forget_received();  // the reload mode a new cursor asks for
    GameObject& view = runtime_.create_object("GameView");
    state_ = &view.create_child("State").add_component<Image>();
    fire_ = &view.add_component<UIFire>();
    fire_->UI_FireState = Ref<Image>(state_);
  }

  // Calibrated at the phone's current orientation, with the smoothing settled.
  void calibrate() {
    // The settling frames come before the record is emptied, so positions sent while the pointer
    // was still moving to the centre don't show up in positions_sent().
    GyroToMouseConvertor::DoCalibrate();
    frames(5);
    desktop_.forget_received();
  }

  void press(Vec2 at_px) {
    input_.touch_down(at_px);
    frame();  // the touch is seen, the touch area reports its press during the next input
    fire_->ScreenClicDown();
  }
  // The frame runs between the finger leaving and the release call, so whatever the release sends
  // needs a further frame before a test looks for it at the desktop.
  void lift() {
    input_.touch_up();
    frame();
    fire_->ScreenClicUp();
  }

  UIFire* fire_ = nullptr;
  Image* state_ = nullptr;
};

// The pointer is calibrated to the centre, so it freezes at (0.5, 0.5). The phone then turns 10
// degrees, which is 10 / 47.5 = 0.21 of the screen width, but that must not show until RpcFireDone
// arrives; afterwards the pointer settles at about 0.71.
TEST_F(FireScreen, APreciseTapSendsTheFrozenPositionUntilTheClickIsDone) {
  calibrate();
  press({200, 500});
  hold(10, 0);  // the phone turns while the finger is down
  frames(3);
  lift();
  frames(2);
  EXPECT_TRUE(ClientCursor::state().OverrideMouse) << "frozen through the click";
  desktop_.send_rpc(kOwn, "RpcFireDone");
  frames(6);
  EXPECT_EQ(commands_sent(), Strings{"CmdFire"});
  const auto sent = positions_sent();
  ASSERT_GE(sent.size(), 8u);
  // The last six positions may belong to the six frames after the answer, when the pointer is
  // moving again, so they are left out. Adding 6 to i, rather than subtracting it from the
  // unsigned size, cannot wrap around, and the size check above guarantees that at least two
  // positions are compared.
  for (size_t i = 0; i + 6 < sent.size(); ++i) EXPECT_EQ(sent[i], (Vec2{0.5f, 0.5f})) << i;
  EXPECT_NEAR(sent.back().x, 0.5f + 10 / 47.5f, 1e-3f) << "the orientation again";
}

// A precise drag scales the finger's pixels by 0.0001: 500 px to the right gives 0.05 and 200 px
// up gives -0.02, as y grows downwards. The drag comes in two equal moves, so the result also
// shows that the steps add up instead of the last one replacing the first.
TEST_F(FireScreen, APreciseDragOf500RightAnd200UpMovesThePointerByFiveAndMinusTwoHundredths) {
  calibrate();
  press({100, 900});
  const Vec2 frozen = ClientCursor::state().OverrideMouseCoord;
  input_.touch_move({350, 800});
  frame();
  input_.touch_move({600, 700});
  frame();
  const Vec2 moved = ClientCursor::state().OverrideMouseCoord - frozen;
  EXPECT_NEAR(moved.x, 0.05f, 1e-6f);
  EXPECT_NEAR(moved.y, -0.02f, 1e-6f);
  EXPECT_NEAR(positions_sent().back().x, frozen.x + 0.05f, 1e-6f) << "sent in the same frame";
}

TEST_F(FireScreen, DirectModeClicksAtThePressAndTheReleaseSendsNothing) {
  UIFire::PreciseMouse(false);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs_.get_int(UIFire::kPreciseMouseKey, -1), 0);
  calibrate();
  press({200, 500});
  EXPECT_EQ(state_->colour, fire_->_colorFire);
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
  lift();
  EXPECT_EQ(state_->colour, kWhite);
  // Gives a command sent by the release time to arrive; without this frame the single CmdFire
  // below would prove nothing about the release.
  frame();
  EXPECT_EQ(commands_sent(), Strings{"CmdFire"});
}

TEST_F(FireScreen, ArcadeButtonsHoldTheDesktopsButtonsAndColourTheStateImage) {
  UIFire::PreciseMouse(false);
  fire_->ButtonAPress();
  EXPECT_EQ(state_->colour, fire_->_colorFire);
  frame();
  fire_->ButtonARelease();
  EXPECT_EQ(state_->colour, kWhite);
  fire_->ButtonBPress();
  EXPECT_EQ(state_->colour, fire_->_colorReload);
  UIFire::PreciseMouse(true);  // B does the same in both styles
  fire_->ButtonBRelease();
  EXPECT_EQ(state_->colour, kWhite);
  // Precise style is on again here, so the press freezes the pointer and CmdFire follows with the
  // release, which makes it the last command in the list.
  fire_->ButtonStickPress();  // the stick acts like the touch
  EXPECT_TRUE(ClientCursor::state().OverrideMouse);
  fire_->ButtonStickRelease();
  frame();
  EXPECT_EQ(commands_sent(), (Strings{"CmdLeftClic", "CmdLeftRelease", "CmdRightClic",
                                      "CmdRightRelease", "CmdFire"}));
}

TEST_F(FireScreen, AFreshInstallFiresInPreciseMode) {
  EXPECT_TRUE(UIFire::PreciseMouse());
  prefs_.set_int(UIFire::kPreciseMouseKey, 2);
  EXPECT_FALSE(UIFire::PreciseMouse()) << "only a stored 1 is on";
}

// The freeze has two reasons to last: a finger that is down and a fire that is not answered. Here
// the first answer comes while the second press is held, so the finger keeps the freeze; after the
// lift, the second fire keeps it until its own answer. Ending the freeze at the first answer would
// let the pointer move in the middle of the second click.
TEST_F(FireScreen, TheFirstTapsAnswerDoesNotEndTheSecondTapsFreeze) {
  desktop_.spawn(3, false);  // another phone's cursor
  calibrate();
  press({200, 500});
  lift();
  hold(5, 0);
  frames(5);
  press({210, 500});  // the second tap, before the desktop has answered the first
  // The first freeze is still on, yet the second press takes a fresh position: 5 degrees of turn
  // give 0.5 + 5 / 47.5, about 0.605, not the old 0.5.
  const Vec2 second = ClientCursor::state().OverrideMouseCoord;
  EXPECT_NEAR(second.x, 0.5f + 5 / 47.5f, 1e-3f);
  desktop_.send_rpc(kOwn, "RpcFireDone");
  frame();
  EXPECT_TRUE(ClientCursor::state().OverrideMouse) << "the finger is still down";
  lift();
  desktop_.send_rpc(3, "RpcFireDone");  // another phone's fire answers none of ours
  frame();
  EXPECT_TRUE(ClientCursor::state().OverrideMouse) << "the second fire is not answered yet";
  EXPECT_EQ(positions_sent().back(), second);
  desktop_.send_rpc(kOwn, "RpcFireDone");
  frame();
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
  EXPECT_EQ(commands_sent(), (Strings{"CmdFire", "CmdFire"}));
}

TEST_F(FireScreen, TheFreezeEndsWithTheConnection) {
  calibrate();
  press({200, 500});
  lift();
  desktop_.despawn(kOwn);  // the connection is gone before the answer came
  frame();
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
  // A count left over would make a later freeze wait for an answer that the lost connection can no
  // longer bring.
  EXPECT_EQ(ClientCursor::state().OverrideFiresUnanswered, 0);
}

TEST_F(FireScreen, AHiddenFireScreenLetsGoOfItsFreeze) {
  calibrate();
  press({200, 500});
  // The release call never comes in this test, so hiding the screen must itself drop the held
  // press. No frame runs before the checks: it has to happen during the deactivation.
  fire_->game_object().set_active(false);  // the menu opened while the finger was down
  EXPECT_FALSE(ClientCursor::state().OverrideMouse);
  EXPECT_EQ(ClientCursor::state().OverridePressesHeld, 0);
}

TEST_F(FireScreen, WithoutAConnectionNothingIsSentButTheColourAndTheFreezeChange) {
  desktop_.despawn(kOwn);
  frame();
  desktop_.forget_received();
  fire_->ButtonAPress();
  EXPECT_EQ(state_->colour, fire_->_colorFire);
  EXPECT_TRUE(ClientCursor::state().OverrideMouse);
  fire_->ButtonARelease();
  frame();
  EXPECT_TRUE(commands_sent().empty());
}

TEST_F(FireScreen, ShownBeforeCalibrationItTurnsTheCarouselToTheCalibrationScreen) {
  UIGameClientScreen& c = build_carousel({"Special", "Calibration"});
  fire_->_uiCalibration = Ref<GameObject>(&menu_->child(1));
  // The check runs when the screen is shown, and the object is already active, so it has to be
  // hidden first.
  fire_->game_object().set_active(false);
  fire_->game_object().set_active(true);
  EXPECT_EQ(c.CurrentScreen(), 1);
  c.CurrentScreen(0);
  calibrate();
  fire_->game_object().set_active(false);
  fire_->game_object().set_active(true);
  EXPECT_EQ(c.CurrentScreen(), 0);
}

// Calibrated in SetUp because an uncalibrated phone does not reload. The two events are recorded
// in one list, so their order can be checked along with their number.
class Reload : public PhoneUiFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(connect(), nullptr);
    GyroToMouseConvertor::DoCalibrate();
    frames(2);
    desktop_.forget_received();  // the reload mode a new cursor asks for
    trigger_ = &runtime_.create_object("Reload").add_component<SpecialActionDo>();
    trigger_->on_reload.subscribe([this] { events_.push_back("reload"); });
    trigger_->on_back_on_screen.subscribe([this] { events_.push_back("back"); });
  }
  // The pointer the phone computes, through the override (screen fractions).
  void aim(Vec2 at, int n) {
    // The override stays on after the call and bypasses orientation and smoothing, so the pointer
    // jumps to the exact value. Of the n frames, the first still has the trigger reading the
    // previous pointer.
    ClientCursor::state().OverrideMouse = true;
    ClientCursor::state().OverrideMouseCoord = at;
    frames(n);
  }
  int reloads() const { return static_cast<int>(desktop_.commands_named("CmdReload").size()); }

  SpecialActionDo* trigger_ = nullptr;
  Strings events_;
};

// Trace: the first frame reads the old pointer, the next two count 1 and 2, and the fourth counts
// 3 and reloads. Coming back works with the same delay: the frame at 1.05 still reads 1.15, the
// first of the next three reads 1.05 and rearms, the other two count 1 and 2, and one more frame
// reloads. 1.05 is off the screen but inside the band, which is enough to count as back.
TEST_F(Reload, OneReloadOnTheThirdFramePastTheBandAndAnotherOnlyAfterComingBack) {
  aim({1.15f, 0.5f}, 1);  // the trigger reads the pointer of the frame before
  aim({1.15f, 0.5f}, 2);
  EXPECT_EQ(reloads(), 0);
  frame();
  EXPECT_EQ(reloads(), 1) << "the third frame past the band";
  frames(10);
  EXPECT_EQ(reloads(), 1);
  // The count rests at 4 instead of growing with the ten extra frames, so it doesn't meet the
  // reload value again while the pointer stays outside.
  EXPECT_EQ(trigger_->currentCountToHaveReload, 4);
  aim({1.05f, 0.5f}, 1);
  aim({1.15f, 0.5f}, 3);
  EXPECT_EQ(reloads(), 1);
  frame();
  EXPECT_EQ(reloads(), 2);
  EXPECT_EQ(events_, (Strings{"reload", "back", "reload"}));
}

// The band reaches 0.1 beyond the screen on each side, limits included: 1.1 and -0.1 don't reload,
// 1.11 and -0.11 do.
TEST_F(Reload, TheBandsEdgesAreInsideAndEveryEdgeCounts) {
  const std::pair<Vec2, int> cases[] = {{{1.1f, 0.5f}, 0},
                                        {{-0.1f, 1.1f}, 0},
                                        {{0.5f, 1.11f}, 1},
                                        {{-0.11f, 0.5f}, 1},
                                        {{0.5f, -0.2f}, 1}};
  for (auto [at, expected] : cases) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
    desktop_.forget_received();
    // Two frames at the centre rearm the trigger after the case before, since the first still
    // reads the old pointer. Of the six that follow, five read the new position, more than the
    // three a reload needs.
    aim({0.5f, 0.5f}, 2);
    aim(at, 6);
    EXPECT_EQ(reloads(), expected);
  }
}

TEST_F(Reload, AnUncalibratedPhoneNeverReloads) {
  calibrated(false);
  aim({3.5f, 2.0f}, 10);
  EXPECT_EQ(reloads(), 0);
}

// Smoothing that glided from 3.53 to the new centre would spend frames beyond 1.1 and cause a
// reload, so calibrating has to drop the old readings at once.
TEST_F(Reload, CalibratingFromFarOffTheScreenDoesNotClick) {
  calibrated(false);
  GyroToMouseConvertor::state().ScreenCenter = Quat::identity();
  hold(144, 0);  // before the calibration this reads about (3.53, 0.5)
  frames(10);
  // Makes sure the pointer really was far outside; otherwise the test would pass without testing
  // anything.
  ASSERT_GT(GyroToMouseConvertor::state().MediumMouseCoordinate.x, 3.5f);
  GyroToMouseConvertor::DoCalibrate();
  frames(10);
  EXPECT_EQ(commands_sent(), Strings{}) << "no reload, no click of any kind";
  for (Vec2 p : positions_sent()) EXPECT_NEAR(p.x, 0.5f, 1e-3f) << "no position of the old centre";
}

// The pointer is clamped to 0..1, then scaled to the 200 by 100 preview with y negated, as
// anchored positions grow upwards: (1.3, -0.2) becomes (1, 0) and lands at (200, 0), while (-1, 2)
// becomes (0, 1) and lands at (0, -100).
TEST_F(PhoneUiFixture, ThePreviewsMarkerFollowsThePointerClampedToItsEdges) {
  ASSERT_NE(connect(), nullptr);
  GameObject& preview = runtime_.create_object("Preview");
  preview.add_component<RectTransform>().size_delta = {200, 100};
  preview.add_component<UIMouseShow>();
  auto& marker = preview.create_child("Marker").add_component<RectTransform>();
  const std::pair<Vec2, Vec2> cases[] = {
      {{1.3f, -0.2f}, {200, 0}}, {{0.25f, 0.5f}, {50, -50}}, {{-1, 2}, {0, -100}}};
  for (auto [pointer, at] : cases) {
    ClientCursor::state().OverrideMouse = true;
    ClientCursor::state().OverrideMouseCoord = pointer;
    frames(2);
    EXPECT_EQ(marker.anchored_position, at);
  }
}

// Starts without a connection, so each test decides whether there is one. The toggle starts on and
// the done sign hidden, so a successful calibration visibly changes both.
class Calibration : public PhoneUiFixture {
 protected:
  void SetUp() override {
    GameObject& screen = runtime_.create_object("Calibration");
    screen.create_child("Button");
    done_ = &screen.create_child("Done");
    done_->set_active(false);
    calibration_ = &screen.add_component<UICalibration>();
    toggle_ = &runtime_.create_object("MenuToggle").add_component<Toggle>();
    toggle_->set_is_on(true);
    calibration_->menuToggle = Ref<Toggle>(toggle_);
  }
  UICalibration* calibration_ = nullptr;
  Toggle* toggle_ = nullptr;
  GameObject* done_ = nullptr;
};

TEST_F(Calibration, AOrBCalibratesLikeTheButtonAndTheOtherControlsDoNothing) {
  ASSERT_NE(connect(), nullptr);
  for (auto press : {&UICalibration::ButtonAPress, &UICalibration::ButtonBPress}) {
    // Both passes share one screen, so everything the first press changed is put back; otherwise
    // the second button could pass on the first one's results.
    GyroToMouseConvertor::state().ScreenCenter = Quat::identity();
    calibrated(false);
    toggle_->set_is_on(true);
    done_->set_active(false);
    hold(30, 0);
    calibration_->ButtonARelease();
    calibration_->ButtonBRelease();
    calibration_->ButtonStickPress();
    calibration_->ButtonStickRelease();
    EXPECT_FALSE(GyroToMouseConvertor::IsCalibrationDone());
    (calibration_->*press)();
    EXPECT_TRUE(GyroToMouseConvertor::IsCalibrationDone());
    EXPECT_TRUE(ClientCursor::InstanceLocal()->GyroCalibrated);
    EXPECT_FALSE(toggle_->is_on()) << "to the game view";
    EXPECT_TRUE(done_->active_self());
  }
}

// The same press as with a connection, but the menu stays open and the done sign hidden.
TEST_F(Calibration, WithoutAConnectionOnlyTheCentreIsStored) {
  hold(30, 0);
  calibration_->ButtonCalibrate();
  EXPECT_TRUE(GyroToMouseConvertor::IsCalibrationDone());
  EXPECT_TRUE(toggle_->is_on());
  EXPECT_FALSE(done_->active_self());
}

}  // namespace
}  // namespace tiltaim::test
