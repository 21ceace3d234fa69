// The special-action screen: the start-up values it shows (and never writes), the mode choice
// with and without a connection, and the precise-mode switch.
#include <gtest/gtest.h>

#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"
#include "phone_ui/phone_ui_fixture.h"
#include "phone_ui/ui_fire.h"
#include "phone_ui/ui_special_action.h"

namespace tiltaim::test {
namespace {

// Drives a UISpecialAction through real toggles. The raw pointers refer to components owned by the
// scene, and build() appends to the vectors, so a test calls it once and before it reads a toggle.
class SpecialActionScreen : public PhoneUiFixture {
 protected:
  // The screen as a scene wires it; it starts at the next frame.
  void build() {
    GameObject& screen = runtime_.create_object("SpecialAction");
    GameObject& list = screen.create_child("Modes");
    auto& group = list.add_component<ToggleGroup>();
    // Added before the toggles because each subscription below names the screen as its subscriber.
    screen_ = &screen.add_component<UISpecialAction>();
    for (int i = 0; i < 3; ++i) {
      auto& t = list.create_child("Mode" + std::to_string(i)).add_component<Toggle>();
      t.set_group(&group);
      t.on_value_changed.subscribe(*screen_, [this, i](bool on) {
        // Only the toggle that goes on is forwarded. Clicking mode 2 while mode 1 is on changes
        // both, but mode 1's handler gets false and does nothing, leaving the single call
        // ToggleSpecialAction(2).
        if (on) screen_->ToggleSpecialAction(i);
      });
      modes_.push_back(&t);
    }
    GameObject& smoothing = screen.create_child("Smoothing");
    auto& smoothing_group = smoothing.add_component<ToggleGroup>();
    for (int i = 0; i < 2; ++i) {
      auto& t = smoothing.create_child("Smoothing" + std::to_string(i)).add_component<Toggle>();
      t.set_group(&smoothing_group);
      t.on_value_changed.subscribe(*screen_, [this, i](bool on) {
        if (on) screen_->ToggleSmoothing(i);
      });
      smoothings_.push_back(&t);
    }
    screen_->ToggleListSmoothing = Ref<GameObject>(&smoothing);
    precise_ = &screen.create_child("Precise").add_component<Toggle>();
    // This toggle stands alone, without a group, so both on and off are passed to the screen.
    precise_->on_value_changed.subscribe(*screen_,
                                         [this](bool on) { screen_->TogglePreciseMouse(on); });
    screen_->ToggleListSpecialAction = Ref<GameObject>(&list);
    screen_->TogglePreciseCursor = Ref<Toggle>(precise_);
  }
  // One flag per mode in creation order: {false, true, false} means mode 1 is selected.
  std::vector<bool> shown_modes() const {
    std::vector<bool> out;
    for (const Toggle* t : modes_) out.push_back(t->is_on());
    return out;
  }

  UISpecialAction* screen_ = nullptr;
  std::vector<Toggle*> modes_;
  std::vector<Toggle*> smoothings_;
  Toggle* precise_ = nullptr;
};

TEST_F(SpecialActionScreen,
       ANewPhoneShowsTheRightButtonItWillAskForAndPreciseModeAndWritesNothing) {
  build();
  // The screen starts in this frame, so what it shows can be checked only afterwards.
  frame();
  EXPECT_EQ(shown_modes(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(precise_->is_on()) << "a fresh install fires in precise mode";
  // Checks for the key itself, since reading a value could not tell a stored default from a
  // missing one.
  EXPECT_FALSE(prefs_.has_key(ClientCursor::kReloadClickKey));
  EXPECT_FALSE(prefs_.has_key(UIFire::kPreciseMouseKey));
}

TEST_F(SpecialActionScreen, ItShowsTheStoredChoiceNotTheDesktopsCopy) {
  // The stored 0 and the desktop's 2 differ, so the selected toggle reveals which source was used.
  prefs_.set_int(ClientCursor::kReloadClickKey, 0);
  ASSERT_NE(connect(2), nullptr);  // the desktop's copy is MiddleClic
  build();
  frame();
  EXPECT_EQ(shown_modes(), (std::vector<bool>{true, false, false}));
  // Limits the value of each request, not their number: the loop also passes when none arrived.
  for (const SeenCall& c : desktop_.commands_named("CmdChangeReloadOption"))
    EXPECT_EQ(c.i32(0), 0) << "only the stored choice is asked for";
}

TEST_F(SpecialActionScreen, AStaleNothingOfANewConnectionNeitherShowsNorOverwritesTheStoredChoice) {
  prefs_.set_int(ClientCursor::kReloadClickKey, 1);
  ASSERT_NE(connect(0), nullptr);  // the desktop has not answered the stored RightClic yet
  build();
  frame();
  EXPECT_EQ(shown_modes(), (std::vector<bool>{false, true, false}));
  // The fallback of -1 is no valid mode, so a lost key cannot pass for a stored choice.
  EXPECT_EQ(prefs_.get_int(ClientCursor::kReloadClickKey, -1), 1);
  for (const SeenCall& c : desktop_.commands_named("CmdChangeReloadOption"))
    EXPECT_EQ(c.i32(0), 1) << "only the stored choice is asked for";
}

TEST_F(SpecialActionScreen, ChoosingAModeAsksTheDesktopAndStoresItAlsoWithoutAConnection) {
  ASSERT_NE(connect(), nullptr);
  build();
  frame();
  // Cleared so that the count below covers the click alone.
  desktop_.forget_received();  // the reload mode a new cursor asks for
  modes_[2]->click();
  frame();
  const auto asked = desktop_.commands_named("CmdChangeReloadOption");
  ASSERT_EQ(asked.size(), 1u) << "the mode switched off by the group asks for nothing";
  EXPECT_EQ(asked[0].i32(0), 2);
  EXPECT_EQ(prefs_.get_int(ClientCursor::kReloadClickKey, -1), 2);

  desktop_.despawn(kOwn);
  frame();
  // Picks a mode other than the 2 just stored, so the check proves a new write. No frame runs in
  // between: the click itself must store it.
  modes_[1]->click();
  EXPECT_EQ(prefs_.get_int(ClientCursor::kReloadClickKey, -1), 1) << "asked for at the next start";
  precise_->click();
  EXPECT_FALSE(UIFire::PreciseMouse());
}

TEST_F(SpecialActionScreen, ItShowsAndStoresThePointerSmoothing) {
  // Set before build() so that the screen finds it when it starts; OneEuro belongs to toggle 1,
  // FiveFrameMean to toggle 0.
  GyroToMouseConvertor::SetSmoothing(PointerSmoothing::OneEuro);
  build();
  frame();
  EXPECT_FALSE(smoothings_[0]->is_on());
  EXPECT_TRUE(smoothings_[1]->is_on());
  smoothings_[0]->click();
  EXPECT_EQ(GyroToMouseConvertor::Smoothing(), PointerSmoothing::FiveFrameMean);
  LogCapture log;
  // Called directly because only toggles 0 and 1 exist. An index out of range must log one error
  // and keep the smoothing chosen before.
  screen_->ToggleSmoothing(5);
  EXPECT_EQ(GyroToMouseConvertor::Smoothing(), PointerSmoothing::FiveFrameMean);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "5 is not a smoothing"), 1);
}

}  // namespace
}  // namespace tiltaim::test
