// The first-play tutorial: the walk-through calibrate, size, fire, reload, let's play; the
// handlers that act only at their step; the already calibrated start; the steps the walk-through
// skips; showing it again.
#include <gtest/gtest.h>

#include "core/log.h"
#include "phone_ui/phone_ui_fixture.h"
#include "phone_ui/ui_tutorial_game.h"

namespace tiltaim::test {
namespace {

// The graph is built once, on the first call, and then shared by the hints of every panel in every
// test. It is handed out as const, so one test cannot change it for the next.
std::shared_ptr<const AnimatorController> hint_controller() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle");
    c->add_state("Pulse");
    c->add_state("Hidden");
    c->add_any_state_transition("Tutorial", "Pulse");
    c->add_any_state_transition("Stop", "Idle");
    c->add_any_state_transition("Disable", "Hidden");
    return c;
  }();
  return controller;
}

// The one transition leads to the hidden state on "Hide", which is how the tests notice that the
// tutorial has closed the menu.
std::shared_ptr<const AnimatorController> menu_panel_controller() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("PanelMenuOption Show");
    c->add_state("PanelMenuOption Hidden");
    c->add_any_state_transition("Hide", "PanelMenuOption Hidden");
    return c;
  }();
  return controller;
}

class Tutorial : public PhoneUiFixture {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use the local cursor
  // without checking it for null.
  void SetUp() override { ASSERT_NE(connect(), nullptr); }

  // Seven hidden panels, each with its hint inside; the tutorial starts at the next frame.
  UITutorialGame& build() {
    GameObject& root = runtime_.create_object("Tutorial");
    auto& tutorial = root.add_component<UITutorialGame>();
    for (int i = 0; i < 7; ++i) {
      GameObject& panel = root.create_child("Panel" + std::to_string(i));
      // Panels start hidden, so any panel found active later was shown by the tutorial itself.
      panel.set_active(false);
      tutorial._panels.push_back(Ref<GameObject>(&panel));
      if (i == 3) {
        // The empty reference keeps both lists in step: `_anims[i]` belongs to `_panels[i]`, so
        // leaving it out would shift the hints of steps 4 to 6 down by one.
        tutorial._anims.emplace_back();  // the reload step has no hint
        continue;
      }
      auto& hint = panel.create_child("Hint").add_component<Animator>();
      hint.set_controller(hint_controller());
      tutorial._anims.push_back(Ref<Animator>(&hint));
    }
    auto& menu = runtime_.create_object("MenuPanel").add_component<Animator>();
    menu.set_controller(menu_panel_controller());
    tutorial._menuPanel = Ref<Animator>(&menu);
    tutorial_ = &tutorial;
    // The frame comes last because the tutorial starts in it and needs its panels, hints and menu
    // wired by then.
    frame();
    return tutorial;
  }

  // The shown panels, by step.
  std::vector<int> panels() const {
    std::vector<int> out;
    for (size_t i = 0; i < tutorial_->_panels.size(); ++i)
      if (tutorial_->_panels[i]->active_self()) out.push_back(static_cast<int>(i));
    return out;
  }

  // What the calibration screen does, with the tutorial's handlers bound around it.
  void calibrate() {
    // The order matters: the button handler runs before the calibration and `OnCalibrated` after
    // it. At step 0 this moves the tutorial on to step 1.
    tutorial_->ButtonCalibration();
    GyroToMouseConvertor::DoCalibrate();
    tutorial_->OnCalibrated();
  }

  // Null until `build()` has run, so `panels()` and `calibrate()` may only be called after it. The
  // object belongs to the runtime.
  UITutorialGame* tutorial_ = nullptr;
};

using Steps = std::vector<int>;

TEST_F(Tutorial, AFirstTimeUserIsWalkedFromCalibrationToLetsPlay) {
  hold(20, 0);
  // Capturing has to begin before `build()`, since the message for step 0 is logged in there.
  LogCapture log;
  UITutorialGame& t = build();
  EXPECT_TRUE(t.running());
  EXPECT_EQ(log.count(LogLevel::Info, "tutorial showing: step 0, calibrate"), 1);
  EXPECT_EQ(panels(), Steps{0});
  EXPECT_TRUE(t._menuPanel->is_in_state("PanelMenuOption Hidden")) << "the menu panel closed";

  calibrate();
  EXPECT_TRUE(ClientCursor::InstanceLocal()->GyroCalibrated) << "the calibration streams";
  EXPECT_EQ(t.currentPanel, 1);
  EXPECT_EQ(panels(), Steps{1});

  t.ButtonFire();  // not the size step's action
  EXPECT_EQ(t.currentPanel, 1);
  t.ButtonSizeOpen();
  EXPECT_EQ(panels(), Steps{}) << "out of the way while the size is set";
  t.ButtonSizeClose();
  EXPECT_EQ(t.currentPanel, 2);
  EXPECT_EQ(panels(), Steps{2});
  frame();
  EXPECT_TRUE(t._anims[2]->is_in_state("Pulse"));

  t.ButtonFire();
  EXPECT_EQ(panels(), Steps{3});
  t.OnPointerBackOnScreen();  // not after a reload: nothing
  EXPECT_EQ(panels(), Steps{3});
  // The reload moves the step from 3 to 4 but shows no panel; panel 4 waits until the pointer is
  // back on the screen.
  t.OnReload();
  EXPECT_EQ(t.currentPanel, 4) << "the second-click step follows the reload";
  EXPECT_EQ(panels(), Steps{});
  t.ButtonPause();  // not the second-click step's action
  t.OnPointerBackOnScreen();
  EXPECT_EQ(panels(), Steps{4});
  frame();
  EXPECT_TRUE(t._anims[4]->is_in_state("Pulse"));
  // This first press leaves the tutorial at step 4; the second one moves it to step 5.
  t.ButtonSecondClick();
  t.ButtonSecondClick();
  EXPECT_EQ(panels(), Steps{5});
  t.ButtonSkip();
  EXPECT_EQ(t.currentPanel, 6) << "skipped: the computer may be out of reach";
  EXPECT_EQ(panels(), Steps{6});
  EXPECT_EQ(log.count(LogLevel::Info, "tutorial showing: step 6"), 1);

  t.ButtonLetsPlay();
  EXPECT_EQ(panels(), Steps{});
  EXPECT_FALSE(t.running());
  // The default of -1 tells a value that was never stored from a stored 0.
  EXPECT_EQ(prefs_.get_int(UITutorialGame::kTutorialGameDoneKey, -1), 1);
  t.OnPointerBackOnScreen();
  EXPECT_EQ(panels(), Steps{}) << "a later return to the screen shows nothing";
}

TEST_F(Tutorial, ACalibratedPhoneSeesNoTutorialAndItsCalibrationsKeepStreaming) {
  hold(20, 0);
  // Calibrating before `build()` is what makes this an already calibrated start.
  GyroToMouseConvertor::DoCalibrate();
  LogCapture log;
  UITutorialGame& t = build();
  EXPECT_FALSE(t.running());
  EXPECT_EQ(log.count_containing(LogLevel::Info, "tutorial"), 0);
  EXPECT_EQ(panels(), Steps{});
  EXPECT_EQ(t.currentPanel, 0);
  EXPECT_TRUE(t._menuPanel->is_in_state("PanelMenuOption Hidden"));
  calibrate();  // the calibration screen again, with the tutorial's handlers bound beside it
  tutorial_->ButtonCalibration();
  EXPECT_TRUE(ClientCursor::InstanceLocal()->GyroCalibrated);
  EXPECT_EQ(panels(), Steps{});
}

TEST_F(Tutorial, OpeningTheSizeSettingsTwiceClosesThem) {
  UITutorialGame& t = build();
  calibrate();
  t.ButtonSizeOpen();
  // The second opening acts as a close, so the step goes from 1 to 2 and panel 2 appears.
  t.ButtonSizeOpen();
  EXPECT_EQ(t.currentPanel, 2);
  EXPECT_EQ(panels(), Steps{2});
}

TEST_F(Tutorial, ClosingTheSizeStepWithoutOpeningItLeavesOnlyTheNextPanel) {
  UITutorialGame& t = build();
  calibrate();
  t.ButtonSizeClose();
  EXPECT_EQ(panels(), Steps{2});
}

TEST_F(Tutorial, TheSecondClickAndPauseStepsNeedTwoPressesTheFirstTimeOnly) {
  UITutorialGame& t = build();
  // Setting the step directly passes over the handlers that would have hidden panel 0, so it stays
  // active and turns up in the panel lists below.
  t.currentPanel = 4;
  t.ButtonSkip();  // only the pause step can be skipped
  EXPECT_EQ(t.currentPanel, 4);
  t.ButtonSecondClick();
  EXPECT_EQ(t.currentPanel, 4);
  t.ButtonSecondClick();
  EXPECT_EQ(t.currentPanel, 5);
  EXPECT_EQ(panels(), (Steps{0, 5}));
  t.ButtonPause();
  EXPECT_EQ(t.currentPanel, 5);
  t.ButtonPause();
  EXPECT_EQ(t.currentPanel, 6);
  EXPECT_EQ(panels(), (Steps{0, 6}));

  t.ButtonShowAgain();
  EXPECT_EQ(prefs_.get_int(UITutorialGame::kTutorialGameDoneKey, -1), 0);
  EXPECT_EQ(t.currentPanel, 0);
  t.currentPanel = 4;
  // One press is enough now, where the first round took two: the earlier first press is still
  // remembered after `ButtonShowAgain`.
  t.ButtonSecondClick();
  EXPECT_EQ(t.currentPanel, 5) << "the once flags outlive a restart";
}

}  // namespace
}  // namespace tiltaim::test
