// Routines: frame and scaled-time waits, time scale 0, stopping, and the owner's destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime.h"

namespace tiltaim {
namespace {

// Checks how routines start, wait, resume and stop, using an owner whose routines write to a
// trace. start_routine() runs the body up to its first wait; stepping the runtime then resumes it
// on the next frame or once enough scaled time has passed.
class Owner : public Component {
  TILTAIM_COMPONENT(Owner)
 public:
  std::vector<std::string> trace;

  Routine press_and_release(float seconds) {
    trace.push_back("down");
    co_await wait_seconds(seconds);
    trace.push_back("up");
  }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await next_frame();
      trace.push_back("frame " + std::to_string(game_object().runtime().time().frame_count));
    }
  }
  Routine immediate() {
    trace.push_back("ran");
    co_return;
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Must stay declared after rt, which its initialiser uses.
  Owner& owner = rt.create_object("owner").add_component<Owner>();
};

TEST_F(RoutineTest, RunsEagerlyUntilItsFirstWait) {
  EXPECT_FALSE(owner.start_routine(owner.immediate())) << "a routine that never waits keeps no id";
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"ran"}));
  EXPECT_EQ(rt.running_routine_count(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  // Makes the next frame number 2, so three waits resume in frames 2 to 4; the fifth frame run
  // below shows that nothing follows.
  rt.step(0.01f);
  owner.start_routine(owner.frames(3));
  rt.run_frames(5, 0.01f);
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"frame 2", "frame 3", "frame 4"}));
}

TEST_F(RoutineTest, ScaledWaitEndsOnTheFirstFrameAtOrPastItsTime) {
  owner.start_routine(owner.press_and_release(0.05f));
  rt.run_frames(4, 0.0125f);  // 0.05 s, give or take float rounding
  // Brings the total to 0.0625 s, past the wait even if rounding left the fourth frame just short.
  rt.step(0.0125f);
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"down", "up"}));
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZero) {
  rt.set_time_scale(0.0f);
  owner.start_routine(owner.press_and_release(0.05f));
  rt.run_frames(200, 0.1f);
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"down"}));
  rt.set_time_scale(1.0f);
  rt.run_frames(6, 0.01f);
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"down", "up"}));
}

TEST_F(RoutineTest, EndsAtItsWaitWhenItsComponentIsDestroyed) {
  owner.start_routine(owner.press_and_release(0.05f));
  owner.start_routine(owner.press_and_release(0.05f));
  rt.step(0.01f);
  // Both routines are only 0.01 s into a 0.05 s wait, so only the destruction can end them in the
  // next step.
  rt.destroy(owner.game_object());
  rt.step(0.01f);
  EXPECT_EQ(rt.running_routine_count(), 0u);
  rt.run_frames(10, 0.01f);  // nothing left to resume, no use of the destroyed owner
}

TEST_F(RoutineTest, CanBeStoppedOneByOneOrAll) {
  const RoutineId a = owner.start_routine(owner.press_and_release(0.05f));
  owner.start_routine(owner.frames(100));
  owner.stop_routine(a);
  rt.run_frames(10, 0.01f);
  // The 0.1 s that passed is twice the wait, so a routine still running would have written "up".
  EXPECT_EQ(std::count(owner.trace.begin(), owner.trace.end(), "up"), 0);
  EXPECT_EQ(rt.running_routine_count(), 1u);
  owner.stop_all_routines();
  EXPECT_EQ(rt.running_routine_count(), 0u);
}

TEST_F(RoutineTest, TwoRoutinesStartedTogetherRunIndependently) {
  owner.start_routine(owner.press_and_release(0.05f));
  rt.step(0.02f);
  owner.start_routine(owner.press_and_release(0.05f));
  rt.run_frames(10, 0.01f);
  // The first wait ends at about 0.05 s and the second, begun at 0.02 s, at about 0.07 s.
  EXPECT_EQ(owner.trace, (std::vector<std::string>{"down", "down", "up", "up"}));
}

}  // namespace
}  // namespace tiltaim
