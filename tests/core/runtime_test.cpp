// The frame loop's order of steps, deferred destruction, checked references and error handling.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/log_limit.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

// One log shared by the components and hooks of these tests, so a single comparison checks both
// what ran and in which order. It outlives each fixture, which is why SetUp clears it.
std::vector<std::string> g_trace;

class Tracer : public Component {
  TILTAIM_COMPONENT(Tracer)
 public:
  std::string tag = "t";
  // Silences only the three per-frame lines; wake, enable, start, pause, disable and destroy are
  // logged whatever its value.
  bool trace_frames = true;

 protected:
  void on_wake() override { g_trace.push_back(tag + ".wake"); }
  void on_enable() override { g_trace.push_back(tag + ".enable"); }
  void on_start() override { g_trace.push_back(tag + ".start"); }
  void on_fixed_update() override {
    if (trace_frames) g_trace.push_back(tag + ".fixed");
  }
  void on_update() override {
    if (trace_frames) g_trace.push_back(tag + ".update");
  }
  void on_late_update() override {
    if (trace_frames) g_trace.push_back(tag + ".late");
  }
  void on_disable() override { g_trace.push_back(tag + ".disable"); }
  void on_destroy() override { g_trace.push_back(tag + ".destroy"); }
  void on_application_pause(bool paused) override {
    g_trace.push_back(tag + (paused ? ".pause" : ".resume"));
  }
};

// Logs on both sides of each co_await, so the trace shows where in a frame a suspended routine
// picks up again relative to on_update and on_late_update.
class RoutineTracer : public Component {
  TILTAIM_COMPONENT(RoutineTracer)
 public:
  Routine one_frame() {
    g_trace.push_back("routine.begin");
    co_await next_frame();
    g_trace.push_back("routine.after_frame");
  }
  Routine wait(float seconds) {
    g_trace.push_back("wait.begin");
    co_await wait_seconds(seconds);
    g_trace.push_back("wait.end");
  }

 protected:
  void on_update() override { g_trace.push_back("r.update"); }
  void on_late_update() override { g_trace.push_back("r.late"); }
};

// Adds a Tracer while the update phase is under way. The flag is set before the child is made and
// limits this to one child, however many frames run.
struct Spawner : Component {
  TILTAIM_COMPONENT(Spawner)
  bool spawned = false;
  void on_update() override {
    if (spawned) return;
    spawned = true;
    game_object().create_child("late").add_component<Tracer>().trace_frames = true;
  }
};

// Throws on every update, so the number of failures equals the number of frames run.
struct Thrower : Component {
  TILTAIM_COMPONENT(Thrower)
  void on_update() override { throw std::runtime_error("SetCursorPos is not supported here"); }
};

struct Counter : Component {
  TILTAIM_COMPONENT(Counter)
  int fixed = 0;
  void on_fixed_update() override { ++fixed; }
};

// Components with only some of the per-frame steps: the phases visit only the components whose
// class (or a class between it and Component) has code for the step.
struct LateOnly : Component {
  TILTAIM_COMPONENT(LateOnly)
  void on_late_update() override { g_trace.push_back("L.late"); }
};

// Has the update code but is not itself declared with TILTAIM_COMPONENT; only the class derived
// from it is added to objects.
struct UpdatingBase : Component {
  void on_update() override { g_trace.push_back("D.update"); }
};

// Overrides nothing itself. Its D.update line appears only if the runtime also looks for step code
// in the classes between it and Component.
struct InheritsItsUpdate : UpdatingBase {
  TILTAIM_COMPONENT(InheritsItsUpdate)
};

// Has on_start but no per-frame step, so creating or destroying it must leave the order of the
// other components' steps as it was.
struct Quiet : Component {
  TILTAIM_COMPONENT(Quiet)
  void on_start() override { g_trace.push_back("q.start"); }
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace.clear(); }
  Runtime rt;
};

// A routine runs at once up to its first co_await, so routine.begin comes before the second
// frame's pre. It resumes in that next frame, after the updates and before the late updates.
TEST_F(RuntimeTest, FramePhasesRunInDocumentedOrder) {
  auto& o = rt.create_object("a");
  auto& r = o.add_component<RoutineTracer>();
  rt.add_pre_frame_hook([] { g_trace.push_back("pre"); });
  rt.add_post_update_hook([] { g_trace.push_back("post"); });
  EXPECT_TRUE(g_trace.empty());
  rt.step(0.01f);  // no routine yet
  r.start_routine(r.one_frame());
  rt.step(0.01f);
  const std::vector<std::string> expected{
      "pre",           "r.update", "r.late",   "post",
      "routine.begin", "pre",      "r.update", "routine.after_frame",
      "r.late",        "post"};
  EXPECT_EQ(g_trace, expected);
}

// Wake and enable happen inside add_component, while start waits for the first step. Switching the
// object off and on adds only disable and enable, with no second wake or start. The last step is
// 0.001 s, too short for a fixed step, and the destroyed component still gets its update and late
// update before disable and destroy.
TEST_F(RuntimeTest, LifecycleOfAComponent) {
  auto& o = rt.create_object("a");
  o.add_component<Tracer>();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.wake", "t.enable"}));
  rt.step(0.02f);  // exactly one fixed step is owed
  rt.application_pause(true);
  rt.application_pause(false);
  o.set_active(false);
  rt.step(0.02f);  // inactive: nothing runs
  o.set_active(true);
  rt.destroy(o);
  rt.step(0.001f);
  const std::vector<std::string> expected{
      "t.wake",   "t.enable",  "t.start",  "t.fixed",  "t.update", "t.late",    "t.pause",
      "t.resume", "t.disable", "t.enable", "t.update", "t.late",   "t.disable", "t.destroy"};
  EXPECT_EQ(g_trace, expected);
}

// Waking needs the object and its parents to be active, and happens once. The child therefore
// wakes on the parent's first activation and is merely enabled on the second.
TEST_F(RuntimeTest, WakesOnceFirstActiveAndAfterBuildBatchFieldsAreSet) {
  auto& parent = rt.create_object("parent");
  parent.set_active(false);
  auto& child = parent.create_child("child");
  child.add_component<Tracer>().tag = "c";
  EXPECT_TRUE(g_trace.empty()) << "an inactive object does not wake";
  {
    Runtime::BuildBatch batch(rt);
    auto& o = rt.create_object("built");
    auto& t = o.add_component<Tracer>();
    // Outside a batch an active object's component wakes within add_component, so on_wake would
    // still see the default tag "t". The batch holds waking back until its scope closes.
    t.tag = "b";  // set after creation, seen by on_wake
    EXPECT_TRUE(g_trace.empty());
  }
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b.wake", "b.enable"}));
  parent.set_active(true);
  parent.set_active(false);
  parent.set_active(true);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b.wake", "b.enable", "c.wake", "c.enable",
                                               "c.disable", "c.enable"}));
}

// The new Tracer wakes and is enabled at once, but it gets no late update in that frame even
// though the late phase is still to come. Start, update and late all begin with the second step.
TEST_F(RuntimeTest, ComponentsCreatedDuringAFrameStartInTheNextOne) {
  rt.create_object("s").add_component<Spawner>();
  rt.step(0.001f);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.wake", "t.enable"}));
  rt.step(0.001f);
  EXPECT_EQ(g_trace,
            (std::vector<std::string>{"t.wake", "t.enable", "t.start", "t.update", "t.late"}));
}

// For b, 0.1 s of scaled time passes before the clock is stopped. The 100 frames at scale 0 add
// nothing, the next three bring it to 0.4 s, and the last step to 0.51 s, past the 0.5 s delay
// with a margin for float rounding.
TEST_F(RuntimeTest, DestructionIsDeferredToTheEndOfTheFrameAndCanBeDelayed) {
  auto& a = rt.create_object("a");
  auto& b = rt.create_object("b");
  Ref<GameObject> ra(a), rb(b);
  Ref<Tracer> rta(a.add_component<Tracer>());
  rt.destroy(a);
  EXPECT_TRUE(ra) << "still there until the frame ends";
  rt.destroy(b, 0.5f);
  rt.step(0.1f);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rta) << "a component of a destroyed object reads as absent";
  EXPECT_TRUE(rb);
  rt.set_time_scale(0.0f);
  rt.run_frames(100, 0.1f);
  EXPECT_TRUE(rb) << "a delay counts scaled time, which stands still at scale 0";
  rt.set_time_scale(1.0f);
  rt.run_frames(3, 0.1f);
  EXPECT_TRUE(rb);
  rt.step(0.11f);
  EXPECT_FALSE(rb);
}

// Order follows creation across different classes, not class by class: D.update falls between the
// updates of 1 and 2, and L.late between their late updates.
TEST_F(RuntimeTest, EachStepVisitsItsComponentsInCreationOrderAcrossDestructions) {
  auto tracer = [&](const char* tag) -> GameObject& {
    GameObject& o = rt.create_object(tag);
    o.add_component<Tracer>().tag = tag;
    return o;
  };
  GameObject& first = tracer("1");
  GameObject& quiet = rt.create_object("quiet");
  quiet.add_component<Quiet>();
  rt.create_object("late").add_component<LateOnly>();
  rt.create_object("derived").add_component<InheritsItsUpdate>();
  tracer("2");
  // A short step gets the start calls over with, so that after the clear the trace holds per-frame
  // lines only. The 0.001 s owes no fixed step.
  rt.step(0.001f);
  g_trace.clear();
  rt.step(0.02f);  // one fixed step
  EXPECT_EQ(g_trace, (std::vector<std::string>{"1.fixed", "2.fixed", "1.update", "D.update",
                                               "2.update", "1.late", "L.late", "2.late"}));

  // Destroyed components leave every step's list; the ones left keep their order, with a newer
  // one after them.
  rt.destroy(first);
  rt.destroy(quiet);
  rt.step(0.001f);
  tracer("3");
  rt.step(0.001f);
  g_trace.clear();
  rt.step(0.02f);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"2.fixed", "3.fixed", "D.update", "2.update",
                                               "3.update", "L.late", "2.late", "3.late"}));
}

// The clock moves 0.05 s a frame, counted from 0: the 0.1 s delays come due in frame 1, 0.2 s in
// frame 3 and 0.3 s in frame 5. Objects b and d fall due together and go in the order of their
// destroy calls.
TEST_F(RuntimeTest, DelayedDestructionsComeDueInTheOrderTheyWereAskedFor) {
  const char* tags[] = {"a", "b", "c", "d"};
  const float delays_s[] = {0.3f, 0.1f, 0.2f, 0.1f};
  for (int i = 0; i < 4; ++i) {
    GameObject& o = rt.create_object(tags[i]);
    o.add_component<Tracer>().tag = tags[i];
    rt.destroy(o, delays_s[i]);
  }
  std::vector<std::string> destroyed;
  for (int frame = 0; frame < 8; ++frame) {
    // Cleared every frame, so a destroy line found below belongs to this frame and can be labelled
    // with its number.
    g_trace.clear();
    rt.step(0.05f);
    for (const std::string& line : g_trace)
      if (line.ends_with(".destroy")) destroyed.push_back(line + "@" + std::to_string(frame));
  }
  EXPECT_EQ(destroyed,
            (std::vector<std::string>{"b.destroy@1", "d.destroy@1", "c.destroy@3", "a.destroy@5"}));
}

// A Ref converted to the base class still follows the same component. Destroying only the
// component leaves its object alive, with an empty component list.
TEST_F(RuntimeTest, CheckedReferencesReadAbsentOnceDestroyed) {
  Ref<GameObject> empty;
  EXPECT_FALSE(empty);
  auto& o = rt.create_object("o");
  auto& t = o.add_component<Tracer>();
  Ref<Component> as_base{Ref<Tracer>(&t)};
  EXPECT_EQ(as_base.get(), &t);
  EXPECT_TRUE(ref_cast<Tracer>(as_base));
  rt.destroy(t);
  rt.step(0.01f);
  EXPECT_FALSE(as_base);
  EXPECT_EQ(o.get_component<Tracer>(), nullptr);
  EXPECT_EQ(o.components().size(), 0u);
}

// Failures are counted per step name and message, and the 1st, 10th, 100th and so on are logged.
// Fifty throws thus give two log lines but a count of 50, and the Tracer on the other object still
// updates in all 50 frames.
TEST_F(RuntimeTest, AnErrorInAStepIsLoggedOnceThenCountedAndTheLoopCarriesOn) {
  LogCapture log;
  rt.create_object("x").add_component<Thrower>();
  rt.create_object("y").add_component<Tracer>().trace_frames = true;
  rt.run_frames(50, 0.001f);
  EXPECT_EQ(log.count(LogLevel::Error, "Thrower.update: SetCursorPos is not supported here"), 1);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "(repeated 10 times)"), 1);
  EXPECT_EQ(log.errors(), 2);
  EXPECT_EQ(rt.error_count("Thrower.update", "SetCursorPos is not supported here"), 50);
  EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "t.update"), 50);
}

TEST_F(RuntimeTest, FixedStepsFollowScaledTime) {
  auto& c = rt.create_object("c").add_component<Counter>();
  rt.run_frames(10, 0.01f);  // 0.1 s: 5 steps of 0.02 s (allowing float rounding at the edge)
  EXPECT_GE(c.fixed, 4);
  EXPECT_LE(c.fixed, 5);
  // Taken as a baseline because the count may be 4 or 5 by now; what matters is that it stops
  // growing at scale 0.
  const int before = c.fixed;
  rt.set_time_scale(0.0f);
  rt.run_frames(10, 0.1f);
  EXPECT_EQ(c.fixed, before);
  EXPECT_FLOAT_EQ(rt.time().delta_s, 0.0f);
  EXPECT_FLOAT_EQ(rt.time().unscaled_delta_s, 0.1f);
}

}  // namespace
}  // namespace tiltaim

namespace tiltaim {
namespace {

// Counting starts at 0 to show that zero occurrences log nothing, although 0 is neither first nor
// a power of ten.
TEST(LogLimit, TheFirstAndEveryPowerOfTenAreLogged) {
  std::vector<std::uint64_t> logged;
  for (std::uint64_t n = 0; n <= 100000; ++n)
    if (is_logged_occurrence(n)) logged.push_back(n);
  EXPECT_EQ(logged, (std::vector<std::uint64_t>{1, 10, 100, 1000, 10000, 100000}));
}

// The name may be a callable, which is run only after a throw, so a successful call does not pay
// for building the string. The result tells whether the call finished without throwing.
TEST(GuardedCall, AThrowIsReportedUnderItsNameWhichIsMadeOnlyThen) {
  Runtime rt;
  LogCapture log;
  int names_made = 0;
  const auto name = [&] {
    ++names_made;
    return std::string("Handler.call");
  };
  EXPECT_TRUE(guarded_call(&rt, name, [] {}));
  EXPECT_EQ(names_made, 0);
  EXPECT_FALSE(guarded_call(&rt, name, [] { throw std::runtime_error("broke"); }));
  // An int carries no message as a std::exception does, so it is counted under "unknown
  // exception". The literal name leaves names_made at 1.
  EXPECT_FALSE(guarded_call(&rt, "literal", [] { throw 7; }));
  EXPECT_EQ(names_made, 1);
  EXPECT_EQ(rt.error_count("Handler.call", "broke"), 1);
  EXPECT_EQ(rt.error_count("literal", "unknown exception"), 1);
  // Without a runtime the failure is a log line.
  EXPECT_FALSE(guarded_call(nullptr, "alone", [] { throw std::runtime_error("no runtime"); }));
  EXPECT_EQ(log.count(LogLevel::Error, "alone: no runtime"), 1);
}

}  // namespace
}  // namespace tiltaim
