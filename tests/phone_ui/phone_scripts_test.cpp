// Script runs of the phone's controller on the program's real scenes and widget tree, with
// touches routed to the widgets: the carousel's withdrawals and wrap, the menu toggle before and
// after calibration, the release of a press that switched views, the precise drag, the reload's
// timing, the aspect-ratio list as stored, the tutorial's walk-through, the game view's word on
// driving and pausing, and the role visibility.
#include <gtest/gtest.h>

#include <cmath>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/operations.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "phone_ui/phone_app_fixture.h"
#include "phone_ui/special_action_do.h"
#include "phone_ui/ui_ask_comment.h"
#include "phone_ui/ui_calibration.h"
#include "phone_ui/ui_phone_status.h"
#include "phone_ui/ui_tutorial_game.h"

namespace tiltaim::test {
namespace {

using Strings = std::vector<std::string>;

class PhoneScripts : public PhoneApp {
 protected:
  // A tap of the named widget, as script lines one frame apart.
  std::string tap(std::string_view name) { return "touch down " + at(name) + "\n0.02 touch up\n"; }
  // Taps of the named widgets in turn, as a script.
  std::string taps(std::initializer_list<std::string_view> names) {
    std::string s;
    for (auto name : names) s += "0.05 touch down " + at(name) + "\n0.05 touch up\n";
    return s;
  }
  // Runs taps one by one, each on the layout the previous one left.
  void tap_each(std::initializer_list<std::string_view> names) {
    for (auto name : names) run_script(taps({name}));
  }
  void calibrate() {
    tap_each({"CalibrateButton"});
    ASSERT_TRUE(GyroToMouseConvertor::IsCalibrationDone());
  }
  Toggle& menu_toggle() { return component_of<Toggle>("MenuToggle"); }
};

TEST_F(PhoneScripts, TheCarouselWithdrawsTheAdvertAtOnceAndTheReviewOnceRatedThenWraps) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  EXPECT_EQ(screens(), (Strings{"Calibration", "MonitorSettings", "SpecialAction", "AskComment"}));
  EXPECT_EQ(get("Sliders").child_count(), 4u) << "one indicator per screen, templates gone";
  calibrate();
  tap_each({"MenuToggle", "Stick", "Stick", "Stick"});
  EXPECT_EQ(shown_screen(), "AskComment");
  tap_each({"RateButton"});
  EXPECT_EQ(prefs_.get_int(UIAskComment::kAskCommentKey, -1), 0);
  EXPECT_EQ(screens(), (Strings{"Calibration", "MonitorSettings", "SpecialAction"}));
  EXPECT_EQ(shown_screen(), "Calibration") << "the last screen went: the carousel wraps";
  EXPECT_EQ(get("Sliders").child_count(), 3u);
  tap_each({"Stick", "Stick"});
  EXPECT_EQ(shown_screen(), "SpecialAction");
  tap_each({"Stick"});
  EXPECT_EQ(shown_screen(), "Calibration");
}

TEST_F(PhoneScripts, AReviewAlreadyGivenLeavesThreeScreens) {
  prefs_.set_int(UIAskComment::kAskCommentKey, 0);
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  EXPECT_EQ(screens(), (Strings{"Calibration", "MonitorSettings", "SpecialAction"}));
  EXPECT_EQ(get("Sliders").child_count(), 3u);
}

TEST_F(PhoneScripts, TheMenuToggleSnapsBackBeforeCalibrationAndTheStickOnlyBlinks) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  tap_each({"MenuToggle"});
  EXPECT_TRUE(menu_toggle().is_on());
  EXPECT_TRUE(shown("Menu"));
  EXPECT_FALSE(shown("Game"));
  tap_each({"Stick"});
  EXPECT_EQ(shown_screen(), "Calibration") << "no turn before calibration";
  calibrate();
  EXPECT_FALSE(menu_toggle().is_on()) << "the calibration goes to the game view";
  EXPECT_TRUE(shown("Game"));
  tap_each({"MenuToggle"});
  EXPECT_TRUE(shown("Menu"));
  EXPECT_EQ(shown_screen(), "Calibration");
}

TEST_F(PhoneScripts, ASidewaysSwipeTurnsOnePageBothWaysOnceCalibratedAndPressesNothing) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  const Vec2 middle = centre_px("OptionMenu");
  // A drag in window pixels from the menu's middle, in five moves a frame apart.
  auto swipe = [&](float dx_px, float dy_px, Vec2 from) {
    std::string s = "touch down " + std::to_string(from.x) + " " + std::to_string(from.y) + "\n";
    for (int i = 1; i <= 5; ++i)
      s += "0.02 touch move " + std::to_string(from.x + dx_px * i / 5) + " " +
           std::to_string(from.y + dy_px * i / 5) + "\n";
    run_script(s + "0.02 touch up\n");
  };
  swipe(-300.0f, 0.0f, middle);
  EXPECT_EQ(shown_screen(), "Calibration") << "no turn before calibration, as with the stick";
  calibrate();
  tap_each({"MenuToggle"});
  ASSERT_EQ(shown_screen(), "Calibration");
  const std::vector<std::string> pages = screens();
  ASSERT_GE(pages.size(), 3u);

  struct Case {
    float dx_px, dy_px;
    std::string expected;
    const char* what;
  };
  const Case cases[] = {
      {-300.0f, 40.0f, pages[1], "right to left: the next page"},
      {300.0f, -40.0f, pages[0], "left to right: the page before"},
      {300.0f, 0.0f, pages.back(), "before the first: the last"},
      {-300.0f, 0.0f, pages[0], "after the last: the first"},
      {-40.0f, 0.0f, pages[0], "too short: no turn"},
      {-200.0f, 300.0f, pages[0], "mostly up and down: no turn"},
  };
  for (const Case& c : cases) {
    swipe(c.dx_px, c.dy_px, middle);
    EXPECT_EQ(shown_screen(), c.expected) << c.what;
  }
  // A swipe that begins on the calibration button turns the page without calibrating again
  // (a calibration would switch to the game view).
  swipe(-300.0f, 0.0f, centre_px("CalibrateButton"));
  EXPECT_EQ(shown_screen(), pages[1]);
  EXPECT_TRUE(shown("Menu")) << "the button was not pressed";
}

TEST_F(PhoneScripts, TheReleaseOfTheAPressThatCalibratedDoesNotFire) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  run_script("touch down " + at("ButtonA") + "\n0.1 touch up\n");
  EXPECT_TRUE(GyroToMouseConvertor::IsCalibrationDone());
  EXPECT_TRUE(shown("Game"));
  frames(3);
  EXPECT_EQ(commands_named("CmdFire"), 0);
  EXPECT_EQ(commands_named("CmdLeftRelease"), 0);
  run_script("touch down " + at("ButtonA") + "\n0.1 touch up\n");
  frames(2);
  EXPECT_EQ(commands_named("CmdFire"), 1) << "a press in the game view fires at its release";
}

TEST_F(PhoneScripts, APreciseDragOf500RightAnd200UpMovesThePointerByFiveAndMinusTwoHundredths) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  calibrate();
  frames(6);
  run_script(
      "touch down 20 690\n"
      "0.04 touch move 270 590\n"
      "0.04 touch move 520 490\n");
  const Vec2 moved = ClientCursor::state().OverrideMouseCoord - Vec2{0.5f, 0.5f};
  EXPECT_NEAR(moved.x, 0.05f, 1e-5f);
  EXPECT_NEAR(moved.y, -0.02f, 1e-5f);
  frame();
  const auto sent = desktop_.commands_named("CmdUpdateMousePosition");
  ASSERT_FALSE(sent.empty());
  EXPECT_NEAR(sent.back().f32(0), 0.55f, 1e-5f);
  EXPECT_NEAR(sent.back().f32(1), 0.48f, 1e-5f);
  run_script("touch up\n");
  frames(2);
  EXPECT_EQ(commands_named("CmdFire"), 1);
}

TEST_F(PhoneScripts, OneReloadInTheThirdFramePastTheBandAndNoneOnItsEdge) {
  // Places the pointer exactly (a hand cannot): the override, which the trigger reads too.
  Operations::instance().add_class_with_arg("TestPointer", "Hold", [](const OperationArg& a) {
    const Result<float> x = arg_float(a);
    if (!x) return VoidResult(x.error());
    ClientCursor::state().OverrideMouse = true;
    ClientCursor::state().OverrideMouseCoord = {*x, 0.5f};
    return VoidResult();
  });
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  calibrate();
  std::vector<std::int64_t> reloaded;
  component_of<SpecialActionDo>("ReloadTrigger").on_reload.subscribe([&] {
    reloaded.push_back(runtime().time().frame_count);
  });
  run_script("call TestPointer.Hold 1.1\n");
  frames(20);
  EXPECT_TRUE(reloaded.empty()) << "exactly 1.1 is still on the screen";

  std::int64_t past = 0;  // the first frame whose pointer is past the band
  runtime().add_post_update_hook([&] {
    if (!past && ClientCursor::InstanceLocal()->_currentMousePosPercentX > 1.1f)
      past = runtime().time().frame_count;
  });
  run_script("call TestPointer.Hold 1.15\n");
  frames(20);
  ASSERT_EQ(reloaded.size(), 1u) << "one excursion, one reload";
  EXPECT_EQ(reloaded[0] - past, 3) << "the third frame that sees it, not counting its own";
  EXPECT_EQ(commands_named("CmdReload"), 1);
}

// The first calibration of a phone held far off its default centre (it computes about
// (3.5, 2.0) before it), then a recalibration after the phone drifted off the screen: neither
// clicks on the desktop, and every position after each calibration is the new centre's.
TEST_F(PhoneScripts, CalibratingWhileAimingFarOffTheScreenClicksNothing) {
  static const char* const kClicks[] = {
      "CmdFire",         "CmdLeftClic", "CmdLeftRelease",       "CmdRightClic",
      "CmdRightRelease", "CmdReload",   "CmdSpecialActionClic", "CmdSpecialActionRelease"};
  auto clicks = [&] {
    int n = 0;
    for (const char* name : kClicks) n += commands_named(name);
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  hold(144, -40);
  frames(10);
  ASSERT_GT(GyroToMouseConvertor::state().MediumMouseCoordinate.x, 3.0f);
  ASSERT_GT(std::abs(GyroToMouseConvertor::state().MediumMouseCoordinate.y - 0.5f), 1.0f);
  calibrate();
  frames(10);
  EXPECT_EQ(clicks(), 0);
  for (const SeenCall& c : desktop_.commands_named("CmdUpdateMousePosition")) {
    EXPECT_NEAR(c.f32(0), 0.5f, 1e-3f);
    EXPECT_NEAR(c.f32(1), 0.5f, 1e-3f);
  }

  hold(0, 0);  // an excursion far past the left edge: its one reload
  frames(10);
  EXPECT_EQ(commands_named("CmdReload"), 1);
  tap_each({"MenuToggle"});
  forget_received();
  std::int64_t calibrated_at = 0;
  component_of<UICalibration>("Calibration").on_calibrated.subscribe(carousel(), [&] {
    calibrated_at = runtime().time().frame_count;
  });
  tap_each({"CalibrateButton"});
  frames(10);
  ASSERT_NE(calibrated_at, 0);
  EXPECT_EQ(clicks(), 0) << "the recalibration clicks nothing either";
  const auto sent = desktop_.commands_named("CmdUpdateMousePosition");
  ASSERT_GE(sent.size(), 10u);
  // The positions of the frames after the calibration: the last ten at least.
  for (size_t i = sent.size() - 10; i < sent.size(); ++i) {
    EXPECT_NEAR(sent[i].f32(0), 0.5f, 1e-3f) << i;
    EXPECT_NEAR(sent[i].f32(1), 0.5f, 1e-3f) << i;
  }
}

class AspectRatios : public PhoneScripts,
                     public ::testing::WithParamInterface<std::pair<Vec2, Strings>> {};

TEST_P(AspectRatios, TheListShowsTheStoredRatioAndStoresNothingByShowingIt) {
  const auto& [stored, selected] = GetParam();
  if (stored.x > 0) GyroToMouseConvertor::SetScreenRatio(stored);
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  calibrate();
  tap_each({"MenuToggle", "Stick"});
  ASSERT_EQ(shown_screen(), "MonitorSettings");
  Strings labels, on;
  GameObject& list = get("AspectRatioList");
  for (size_t i = 0; i < list.child_count(); ++i) {
    GameObject& choice = list.child(i);
    if (choice.destroy_requested()) continue;
    const std::string label = choice.get_component_in_children<Text>()->text;
    labels.push_back(label);
    if (choice.get_component<Toggle>()->is_on()) on.push_back(label);
  }
  EXPECT_EQ(labels, (Strings{"1:1", "16:9", "16:10", "4:3", "3:4", "3:2", "3:1"}));
  EXPECT_EQ(on, selected);
  EXPECT_EQ(prefs_.has_key("ScreenRatioX"), stored.x > 0) << "nothing written by showing it";
  if (stored.x > 0) {
    EXPECT_EQ(GyroToMouseConvertor::ScreenRatio(), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, AspectRatios,
                         ::testing::Values(std::pair<Vec2, Strings>{{0, 0}, {"1:1"}},
                                           std::pair<Vec2, Strings>{{16, 10}, {"16:10"}},
                                           std::pair<Vec2, Strings>{{21, 9}, {}}),
                         [](const auto& info) {
                           const Vec2 r = info.param.first;
                           return r.x > 0
                                      ? std::to_string(int(r.x)) + "x" + std::to_string(int(r.y))
                                      : "FreshInstall";
                         });

TEST_F(PhoneScripts, TheSizeSliderRunsOverTheStoredFractionAndScalesThePicture) {
  GyroToMouseConvertor::SetScreenSizeAlpha(0.8f);
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  calibrate();
  tap_each({"MenuToggle", "Stick"});
  const Slider& size = component_of<Slider>("SliderScreenSize");
  EXPECT_EQ(size.min_value(), 0.0f);
  EXPECT_EQ(size.max_value(), 1.0f);
  EXPECT_FLOAT_EQ(size.value(), 0.8f);
  GameObject& monitor = get("MonitorSettings/Monitor");
  EXPECT_NEAR(monitor.transform().local_scale.x, 0.4f + 0.6f * 0.8f, 1e-5f);
  // A drag to the slider's left end: the smallest size, and the smallest picture.
  const Vec2 centre = centre_px("SliderScreenSize");
  run_script("touch down " + at("SliderScreenSize") + "\n0.04 touch move 0 " +
             std::to_string(centre.y) + "\n0.08 touch up\n");
  EXPECT_FLOAT_EQ(GyroToMouseConvertor::ScreenSizeAlpha(), 0.0f);
  EXPECT_NEAR(monitor.transform().local_scale.x, 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(GyroToMouseConvertor::GetScreenSize(), 5.0f) << "degrees";
}

TEST_F(PhoneScripts, TheTutorialWalksAFirstTimeUserFromCalibrationToLetsPlay) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  UITutorialGame& tutorial = component_of<UITutorialGame>("Tutorial");
  auto panel = [&](int step) { return shown("TutorialPanel" + std::to_string(step)); };
  EXPECT_TRUE(panel(0));
  calibrate();
  EXPECT_TRUE(ClientCursor::InstanceLocal()->GyroCalibrated) << "the tutorial keeps the stream";
  EXPECT_EQ(tutorial.currentPanel, 1);
  EXPECT_TRUE(panel(1));
  tap_each({"SizeButton"});
  EXPECT_EQ(shown_screen(), "MonitorSettings");
  EXPECT_FALSE(panel(1)) << "out of the way while the size is set";
  tap_each({"Done"});
  EXPECT_TRUE(shown("Game"));
  EXPECT_EQ(tutorial.currentPanel, 2);
  EXPECT_TRUE(panel(2));
  tap_each({"FireArea"});
  EXPECT_EQ(tutorial.currentPanel, 3);
  EXPECT_TRUE(panel(3));
  hold(40, 0);  // past the right edge: (40 + 23.75) / 47.5 = 1.34
  frames(12);
  EXPECT_EQ(tutorial.currentPanel, 4);
  EXPECT_FALSE(panel(3));
  EXPECT_FALSE(panel(4)) << "not while the pointer is off the screen";
  hold(0, 0);
  frames(8);
  EXPECT_TRUE(panel(4)) << "shown once the pointer is back on the screen";
  // B in the game view, twice the first time: a right click each.
  tap_each({"ButtonB"});
  EXPECT_EQ(tutorial.currentPanel, 4);
  tap_each({"ButtonB"});
  EXPECT_EQ(commands_named("CmdRightClic"), 2);
  EXPECT_EQ(tutorial.currentPanel, 5);
  EXPECT_TRUE(panel(5));
  // The computer's options bar pauses this phone, then plays: the desktop tells the phone.
  desktop_.send_status(kOwn, ClientCursor::kDrivesFlag | ClientCursor::kPausedFlag);
  frames(3);
  EXPECT_EQ(tutorial.currentPanel, 5);
  desktop_.send_status(kOwn, ClientCursor::kDrivesFlag);
  frames(3);
  EXPECT_EQ(tutorial.currentPanel, 6);
  EXPECT_FALSE(panel(5));
  EXPECT_TRUE(panel(6));
  tap_each({"LetsPlay"});
  for (int step = 0; step < 7; ++step) EXPECT_FALSE(panel(step)) << step;
  EXPECT_EQ(prefs_.get_int(UITutorialGame::kTutorialGameDoneKey, -1), 1);
}

TEST_F(PhoneScripts, APhoneWhoseComputerNeverPausesSkipsThePauseStep) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  UITutorialGame& tutorial = component_of<UITutorialGame>("Tutorial");
  calibrate();
  tap_each({"SizeButton", "Done", "FireArea"});
  hold(40, 0);
  frames(12);
  hold(0, 0);
  frames(8);
  tap_each({"ButtonB", "ButtonB"});
  ASSERT_EQ(tutorial.currentPanel, 5);
  tap_each({"SkipPause"});
  EXPECT_EQ(tutorial.currentPanel, 6);
  EXPECT_TRUE(shown("TutorialPanel6"));
  EXPECT_FALSE(shown("TutorialPanel5"));
}

// The game view says which computer this is, whether this phone drives it, and whether the
// computer paused it; a tap on "another phone drives" asks the computer for the pointer.
TEST_F(PhoneScripts, TheGameViewSaysWhetherThisPhoneDrivesAndWhetherItIsPaused) {
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  calibrate();
  UIPhoneStatus& status = component_of<UIPhoneStatus>("Game");
  const auto badge = [&] { return component_of<Text>("DrivingBadge").text; };
  desktop_.send_status(kOwn, ClientCursor::kDrivesFlag);
  frames(3);
  EXPECT_EQ(status.shown_driving(), UIPhoneStatus::Driving::Drives);
  EXPECT_EQ(badge(), "This phone drives the pointer");
  EXPECT_NE(component_of<Text>("DesktopName").text.find("Connected to "), std::string::npos);
  tap_each({"DrivingBadge"});
  EXPECT_EQ(commands_named("CmdRequestDrive"), 0) << "a phone that drives asks nothing";
  EXPECT_EQ(commands_named("CmdFire"), 0) << "the badge is no part of the fire area";

  // A newer phone connected to the computer: it drives now.
  desktop_.send_status(kOwn, 0);
  frames(3);
  EXPECT_EQ(status.shown_driving(), UIPhoneStatus::Driving::AnotherDrives);
  EXPECT_EQ(badge(), "Another phone drives: tap to take over");
  tap_each({"DrivingBadge"});
  EXPECT_EQ(commands_named("CmdRequestDrive"), 1);
  EXPECT_EQ(commands_named("CmdFire"), 0);

  EXPECT_FALSE(shown("PausedSign"));
  desktop_.send_status(kOwn, ClientCursor::kDrivesFlag | ClientCursor::kPausedFlag);
  frames(3);
  EXPECT_EQ(status.shown_driving(), UIPhoneStatus::Driving::Drives);
  EXPECT_TRUE(shown("PausedSign"));
  desktop_.send_status(kOwn, ClientCursor::kDrivesFlag);
  frames(3);
  EXPECT_FALSE(shown("PausedSign"));
}

TEST_F(PhoneScripts, OnAPhoneOnlyThePhonesScreensShow) {
  boot(BuildRole::Phone);
  frames(2);
  EXPECT_TRUE(get("ConnectionCanvas").active_self());
  EXPECT_FALSE(get("DesktopCanvas").active_self());
  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  EXPECT_TRUE(get("ControllerCanvas").active_self());
  EXPECT_FALSE(get("DesktopCanvas").active_self());
}

TEST_F(DesktopApp, OnADesktopThePhonesScreensStayHiddenAndAsleep) {
  boot(BuildRole::Desktop);
  EXPECT_FALSE(get("ConnectionCanvas").active_self());
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  EXPECT_FALSE(get("ControllerCanvas").active_self());
  EXPECT_FALSE(component_of<UIGameClientScreen>("Carousel").woken()) << "nothing on it woke";
  EXPECT_FALSE(prefs_.has_key(UIAskComment::kAskCommentKey));
}

}  // namespace
}  // namespace tiltaim::test
