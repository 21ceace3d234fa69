// Toggles say their state in words: a row of choices names the one that is on, a single toggle
// says on or off, and the label follows every change.
#include <gtest/gtest.h>

#include "app/toggle_words.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"

namespace tiltaim {
namespace {

TEST(ToggleWords, ARowNamesTheChoiceThatIsOnAndASingleToggleSaysItsState) {
  Runtime rt;
  GameObject& row = rt.create_object("Row");
  auto& group = row.add_component<ToggleGroup>();
  std::vector<Toggle*> choices;
  for (const char* caption : {"Nothing", "Right", "Middle"}) {
    GameObject& choice = row.create_child(caption);
    auto& t = choice.add_component<Toggle>();
    t.set_group(&group);
    choice.create_child("Caption").add_component<Text>().text = caption;
    choices.push_back(&t);
  }
  auto& row_words = rt.create_object("RowLabel").add_component<ToggleWords>();
  row_words.text = Ref<Text>(&row_words.game_object().add_component<Text>());
  row_words.prefix = "Reload clicks: ";
  row_words.choices = Ref<GameObject>(&row);

  GameObject& single = rt.create_object("Precise");
  auto& precise = single.add_component<Toggle>();
  auto& single_words = single.add_component<ToggleWords>();
  single_words.text = Ref<Text>(&single.add_component<Text>());
  single_words.toggle = Ref<Toggle>(&precise);
  single_words.prefix = "Precise aim: ";

  rt.step(0.02f);
  EXPECT_EQ(row_words.text->text, "Reload clicks: none");
  EXPECT_EQ(single_words.text->text, "Precise aim: off");
  choices[1]->click();
  precise.click();
  rt.step(0.02f);
  EXPECT_EQ(row_words.text->text, "Reload clicks: Right");
  EXPECT_EQ(single_words.text->text, "Precise aim: on");
  choices[2]->set_is_on_without_notify(true);  // set by code, as a screen's start does
  rt.step(0.02f);
  EXPECT_EQ(row_words.text->text, "Reload clicks: Middle");
}

}  // namespace
}  // namespace tiltaim
