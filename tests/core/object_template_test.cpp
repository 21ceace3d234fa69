// Copying a template: where the copy goes, and that it wakes only after its fields are set.
#include "core/object_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

std::vector<std::string> g_woken;  // "object: label children=N" per wake

struct Label : Component {
  TILTAIM_COMPONENT(Label)
  std::string text = "unset";
  void on_wake() override {
    g_woken.push_back(game_object().name() + ": " + text +
                      " children=" + std::to_string(game_object().child_count()));
  }
};

class ObjectTemplateTest : public ::testing::Test {
 protected:
  ObjectTemplateTest() { g_woken.clear(); }

  Runtime runtime;
  // A list entry: a Label on the copy, its field set after the component was added, and a child
  // added after that.
  ObjectTemplate entry{"Entry", [](GameObject& copy) {
                         Label& label = copy.add_component<Label>();
                         label.text = "set";
                         copy.create_child("Caption");
                       }};
};

TEST_F(ObjectTemplateTest, CopiesAreAppendedAfterTheExistingChildren) {
  GameObject& list = runtime.create_object("List");
  list.create_child("Placeholder");
  GameObject& first = entry.instantiate(runtime, &list);
  GameObject& second = entry.instantiate(runtime, &list);
  ASSERT_EQ(list.child_count(), 3u);
  EXPECT_EQ(&list.child(1), &first);
  EXPECT_EQ(&list.child(2), &second);
  EXPECT_EQ(first.name(), "Entry");
  EXPECT_EQ(first.parent(), &list);
  ASSERT_EQ(first.child_count(), 1u);
  EXPECT_EQ(first.child(0).name(), "Caption");

  GameObject& root = entry.instantiate(runtime, nullptr);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(runtime.roots().back().get(), &root);
}

TEST_F(ObjectTemplateTest, TheCopyWakesAfterTheBuilderHasSetItsFields) {
  entry.instantiate(runtime, nullptr);
  EXPECT_EQ(g_woken, (std::vector<std::string>{"Entry: set children=1"}));
}

TEST_F(ObjectTemplateTest, InsideAnOpenBatchWakingWaitsForThatBatch) {
  Label* label = nullptr;
  {
    Runtime::BuildBatch scene(runtime);
    label = entry.instantiate(runtime, nullptr).get_component<Label>();
    label->text = "set by the scene";
    EXPECT_TRUE(g_woken.empty());
  }
  EXPECT_EQ(g_woken, (std::vector<std::string>{"Entry: set by the scene children=1"}));

  // A template whose builder copies another template: the inner copy's fields, set by the outer
  // builder after the inner copy was made, are in place when it wakes.
  g_woken.clear();
  const ObjectTemplate row{"Row", [this](GameObject& copy) {
                             entry.instantiate(copy.runtime(), &copy).get_component<Label>()->text =
                                 "set by the row";
                           }};
  row.instantiate(runtime, nullptr);
  EXPECT_EQ(g_woken, (std::vector<std::string>{"Entry: set by the row children=1"}));
}

TEST_F(ObjectTemplateTest, UnderAnInactiveParentTheCopyWakesWhenShown) {
  GameObject& screen = runtime.create_object("Screen");
  screen.set_active(false);
  entry.instantiate(runtime, &screen);
  EXPECT_TRUE(g_woken.empty());
  screen.set_active(true);
  EXPECT_EQ(g_woken, (std::vector<std::string>{"Entry: set children=1"}));
}

TEST_F(ObjectTemplateTest, AnEmptyTemplateMakesABareObjectAndSaysSo) {
  LogCapture log;
  const ObjectTemplate unset;
  EXPECT_TRUE(unset.empty());
  GameObject& copy = unset.instantiate(runtime, nullptr);
  EXPECT_TRUE(copy.components().empty());
  EXPECT_EQ(log.count_containing(LogLevel::Error, "has no builder"), 1);
}

}  // namespace
}  // namespace tiltaim
