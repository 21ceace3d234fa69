// Toggles and toggle groups: at most one on, the order of the reports, refusals and membership.
#include "core/ui/toggle_group.h"

#include <string>
#include <vector>

#include "core/ui/toggle.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Gives each test one group holding three toggles that start off, with a shared log of their
// change events. Tests compare the log to check the order of changes and clear it after setup so
// that only later steps count.
class ToggleGroupTest : public UiFixture {
 protected:
  ToggleGroupTest() {
    group = &canvas_object.create_child("List").add_component<ToggleGroup>();
    for (const char* name : {"T0", "T1", "T2"}) toggles.push_back(&add_toggle(name));
  }

  Toggle& add_toggle(const std::string& name) {
    Toggle& t = group->game_object().create_child(name).add_component<Toggle>();
    // The name is captured by value because the reference points to a temporary string that is
    // gone once the constructor's loop moves on. Subscribing before joining means that a change
    // caused by joining would be logged too.
    t.on_value_changed.subscribe(
        [this, name](bool on) { reports.push_back(name + (on ? " on" : " off")); });
    t.set_group(group);
    return t;
  }

  std::vector<bool> states() const {
    std::vector<bool> s;
    for (const Toggle* t : toggles) s.push_back(t->is_on());
    return s;
  }

  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<std::string> reports;
};

TEST_F(ToggleGroupTest, SwitchingOneOnReportsThePreviousOneOffFirst) {
  toggles[1]->set_is_on(true);
  toggles[2]->set_is_on(true);
  // T2 is on at this point, so the click logs "T2 off" before "T0 on".
  toggles[0]->click();
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(reports, (std::vector<std::string>{"T1 on", "T1 off", "T2 on", "T2 off", "T0 on"}));
  EXPECT_EQ(group->first_on(), toggles[0]);
}

TEST_F(ToggleGroupTest, TheToggleThatIsOnStaysOnUnlessSwitchingOffIsAllowed) {
  toggles[1]->set_is_on(true);
  reports.clear();
  // The setter, the click and the silent setter are all refused while switching off is not
  // allowed.
  toggles[1]->set_is_on(false);
  toggles[1]->click();
  toggles[1]->set_is_on_without_notify(false);
  EXPECT_TRUE(toggles[1]->is_on());
  EXPECT_TRUE(reports.empty());

  group->allow_switch_off = true;
  toggles[1]->click();
  EXPECT_FALSE(group->any_on());
  EXPECT_EQ(reports, (std::vector<std::string>{"T1 off"}));
}

TEST_F(ToggleGroupTest, AGroupWithEverythingOffStaysOff) {
  runtime.run_frames(3, 0.016f);
  EXPECT_FALSE(group->any_on());
  // Switching an off toggle off is no change at all.
  toggles[0]->set_is_on(false);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ToggleGroupTest, WithoutNotifyTheGroupStillKeepsOneOnButNobodyHears) {
  toggles[0]->set_is_on(true);
  reports.clear();
  // The silence covers the whole exchange: T0 goes off as a side effect and logs nothing either.
  toggles[2]->set_is_on_without_notify(true);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ToggleGroupTest, JoiningWhileOnSwitchesTheOthersOff) {
  toggles[0]->set_is_on(true);
  Toggle& outsider = canvas_object.create_child("Outsider").add_component<Toggle>();
  outsider.set_is_on(true);
  reports.clear();
  // The newcomer wins over the member that was already on. It has no subscriber here, so the log
  // can only show T0 going off.
  outsider.set_group(group);
  EXPECT_FALSE(toggles[0]->is_on());
  EXPECT_EQ(group->first_on(), &outsider);
  EXPECT_EQ(reports, (std::vector<std::string>{"T0 off"}));

  // Leaving the group frees it from the rule.
  outsider.set_group(nullptr);
  toggles[1]->set_is_on(true);
  EXPECT_TRUE(outsider.is_on());
  EXPECT_EQ(group->members().size(), 3u);
}

TEST_F(ToggleGroupTest, HiddenAndDestroyedMembers) {
  // A toggle on a hidden screen still counts.
  toggles[0]->set_is_on(true);
  toggles[0]->game_object().set_active(false);
  toggles[1]->set_is_on(true);
  EXPECT_FALSE(toggles[0]->is_on());

  // A destroyed member leaves the group, and with it the group's only toggle that was on.
  runtime.destroy(toggles[1]->game_object());
  runtime.step(0.016f);
  // From here the test asks the group, since states() would read through toggles[1], whose object
  // was destroyed.
  EXPECT_FALSE(group->any_on());
  EXPECT_EQ(group->members().size(), 2u);
  toggles[2]->set_is_on(true);
  EXPECT_EQ(group->first_on(), toggles[2]);
}

TEST_F(ToggleGroupTest, ClicksNeedAnInteractableActiveToggleButCodeDoesNot) {
  toggles[0]->interactable = false;
  toggles[0]->click();
  EXPECT_FALSE(toggles[0]->is_on());
  toggles[0]->set_is_on(true);
  EXPECT_TRUE(toggles[0]->is_on());

  toggles[1]->game_object().set_active(false);
  // This toggle is still interactable, so being inactive is enough to block the click.
  toggles[1]->click();
  EXPECT_FALSE(toggles[1]->is_on());
}

}  // namespace
}  // namespace tiltaim
