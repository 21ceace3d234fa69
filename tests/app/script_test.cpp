// Scripts: parsing every action, clear errors naming the line, and running actions on time.
#include <gtest/gtest.h>

#include "app/script.h"
#include "core/input.h"
#include "core/operations.h"
#include "core/platform.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

// Parses small timed scripts and plays them against a runtime. parse_script turns text into
// actions sorted by time or reports the first bad line, and ScriptRunner carries out those that
// are due when a frame begins. This component stands at the receiving end of call actions and
// records each argument, so a test can see what ran and in which order. The operations it answers
// to must be registered before a script naming them is parsed.
struct Target : Component {
  TILTAIM_COMPONENT(Target)
  std::vector<std::string> calls;
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A call without an argument is recorded as "-", which keeps it apart from one that passes
    // text.
    Operations::instance().add<Target>(
        "Poke", [](Target& t, const OperationArg& a) { t.calls.push_back(a.value_or("-")); });
    Operations::instance().add<Target>("Needs", [](Target&, const OperationArg& a) { arg_int(a); });
  }
};

// The call at 2 s is written first but comes out at index 4, after the key at 1 s and the three
// touches at 1.5 s. Actions with equal times keep their order in the text, so a touch still goes
// down, moves and lifts. Comments and blank lines yield no action, which leaves 12.
TEST_F(ScriptTest, ParsesEveryActionInTimeOrder) {
  const auto r = parse_script(
      "# comment\n"
      "2 call Target.Poke 7\n"
      "1 key Escape\n"
      "\n"
      "1.5 touch down 10 20\n"
      "1.5 touch move 11 21\n"
      "1.5 touch up\n"
      "3 button Fire\n"
      "3 pref screenSize float 0.25\n"
      "3 pref Name text hello world\n"
      "3 pref ReloadClick int 2\n"
      "4 pause\n"
      "4 resume\n"
      "5 quit\n",
      "s.txt");
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.actions.size(), 12u);
  EXPECT_EQ(r.actions[0].kind, ScriptAction::Kind::Key);
  EXPECT_EQ(r.actions[1].kind, ScriptAction::Kind::TouchDown);
  EXPECT_EQ(r.actions[1].position, (Vec2{10, 20}));
  EXPECT_EQ(r.actions[4].kind, ScriptAction::Kind::Call);
  EXPECT_EQ(r.actions[4].arg, "7");
  // A text value runs to the end of the line, inner space included.
  EXPECT_EQ(r.actions[7].arg, "hello world");
  EXPECT_EQ(r.actions[8].int_value, 2);
  EXPECT_EQ(r.actions[11].kind, ScriptAction::Kind::Quit);
}

TEST_F(ScriptTest, ABadLineIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"x call Target.Poke", "expected a time"},
      {"1", "missing action"},
      {"1 jump", "unknown action 'jump'"},
      {"1 call Nobody.Nothing", "no operation named Nobody.Nothing"},
      {"1 key Tab", "unknown key 'Tab'"},
      {"1 touch down 1", "touch down takes X Y"},
      {"1 pref k int 1.5", "integer"},
      {"1 pref k bool 1", "int, float or text"},
      {"1 quit now", "quit takes no arguments"},
  };
  for (auto [text, expected] : cases) {
    const auto r = parse_script(std::string("# first\n") + text + "\n", "s.txt");
    // One bad line rejects the whole script, so no half-read script can be run. The leading
    // comment line counts too, hence the 2 in the expected position.
    EXPECT_TRUE(r.actions.empty());
    EXPECT_NE(r.error.find(expected), std::string::npos) << text << " -> " << r.error;
    EXPECT_NE(r.error.find("s.txt:2:"), std::string::npos) << r.error;
  }
}

TEST_F(ScriptTest, RunsActionsOnceTheirTimeHasCome) {
  Runtime rt;
  Input input;
  Platform services;
  services.input = &input;
  ScopedPlatform scoped(services);
  auto& target = rt.create_object("t").add_component<Target>();
  auto parsed =
      parse_script("0.5 call Target.Poke a\n1.0 call Target.Poke\n1.0 key Escape\n2 quit\n", "s");
  ASSERT_TRUE(parsed.error.empty());
  ScriptRunner runner(std::move(parsed.actions));
  // The runner goes before begin_frame so that a key it presses is seen as down in that same
  // frame; the other way round it would show up one frame late.
  rt.add_pre_frame_hook([&] {
    runner.run_due(rt);
    input.begin_frame();
  });
  // Four frames of 0.1 s end before the action at 0.5 s, and the fifth reaches it. After ten
  // frames both actions at 1.0 s have run, and the quit at 2 s falls within the last ten.
  rt.run_frames(4, 0.1f);
  EXPECT_TRUE(target.calls.empty());
  rt.step(0.1f);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"a"}));
  rt.run_frames(5, 0.1f);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"a", "-"}));
  EXPECT_TRUE(input.key_down(Key::Escape));
  rt.step(0.1f);
  EXPECT_FALSE(input.key_down(Key::Escape)) << "a key goes down for one frame";
  EXPECT_FALSE(rt.quit_requested());
  rt.run_frames(10, 0.1f);
  EXPECT_TRUE(rt.quit_requested());
  EXPECT_TRUE(runner.finished());
}

}  // namespace
}  // namespace tiltaim
