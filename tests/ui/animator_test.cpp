// The animator: triggers and transitions, state queries, exit-time returns, the pose it writes,
// and what disabling does.
#include "core/ui/animator.h"

#include <memory>
#include <string>

#include "core/log.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Runs an animator on a small banner hierarchy, frame by frame, and checks its state, play time,
// triggers and the values it writes to the objects. Most tests share the controller from
// banner_controller and follow one pattern: set a trigger, run frames of fixed length, then
// compare. The frame that takes a transition shows the new state at 0 s, so n frames after a
// trigger mean n - 1 frames of play time.
constexpr float kFrame = 0.25f;  // seconds; a power of two, so play times add up exactly

// Apart from the badge's flag, each track runs linearly over 1 s, so a 0.25 s frame moves the
// image's alpha by 0.25 and the icon by (25, -10). The image fades in while the text fades out, so
// mixing up the two targets would show.
std::shared_ptr<AnimationClip> show_clip() {
  auto clip = std::make_shared<AnimationClip>("Show");
  clip->track("", AnimatedProperty::ColourAlpha).key(0.0f, 0.0f).key(1.0f, 1.0f);
  clip->track("Icon", AnimatedProperty::ColourAlpha).key(0.0f, 1.0f).key(1.0f, 0.5f);
  clip->track("Icon", AnimatedProperty::LocalScale)
      .key(0.0f, Vec3{1, 1, 1})
      .key(1.0f, Vec3{2, 2, 1});
  clip->track("Icon", AnimatedProperty::AnchoredPosition)
      .key(0.0f, Vec2{0, 0})
      .key(1.0f, Vec2{100, -40});
  clip->track("Badge", AnimatedProperty::Active).key(0.0f, 0.0f).key(0.5f, 1.0f);
  return clip;
}

// Hidden is added first, which makes it the default state, and it has no clip. Start and Hide each
// lead out of one named state, the Blink trigger works from any state, Blink itself included, and
// the end of the Blink clip leads back to Hidden without a trigger.
std::shared_ptr<AnimatorController> banner_controller() {
  auto blink = std::make_shared<AnimationClip>("Blink");
  blink->track("", AnimatedProperty::LocalScale)
      .key(0.0f, Vec3{1, 1, 1})
      .key(0.5f, Vec3{1.5f, 1.5f, 1});
  auto c = std::make_shared<AnimatorController>();
  c->add_state("Hidden");
  c->add_state("Show", show_clip());
  c->add_state("Blink", blink);
  c->add_transition("Hidden", "Start", "Show");
  c->add_transition("Show", "Hide", "Hidden");
  c->add_any_state_transition("Blink", "Blink");
  c->add_exit_transition("Blink", "Hidden");
  return c;
}

// Members are built in the order they are declared, so the objects and their components exist
// before the constructor body hands the animator its controller.
class AnimatorTest : public UiFixture {
 protected:
  AnimatorTest() {
    // Show puts the text's alpha at 1 at 0 s, so starting from 0.25 proves that the clip wrote it.
    icon_text.colour.a = 0.25f;
    animator.set_controller(banner_controller());
  }

  void frames(int n) { runtime.run_frames(n, kFrame); }

  GameObject& banner = canvas_object.create_child("Banner");
  Image& image = banner.add_component<Image>();
  GameObject& icon = banner.create_child("Icon");
  RectTransform& icon_rect = icon.add_component<RectTransform>();
  Text& icon_text = icon.add_component<Text>();
  GameObject& badge = icon.create_child("Badge");  // a grandchild: found by name all the same
  Animator& animator = banner.add_component<Animator>();
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndATriggerMovesItOnTheNextFrame) {
  EXPECT_TRUE(animator.is_in_state("Hidden"));
  EXPECT_EQ(animator.current_state_name(), "Hidden");
  EXPECT_EQ(animator.current_state_length_s(), 0.0f);
  EXPECT_EQ(animator.normalized_time(), 1.0f);  // a state without a clip is already over

  animator.set_trigger("Start");
  EXPECT_TRUE(animator.is_in_state("Hidden"));
  frames(1);
  EXPECT_TRUE(animator.is_in_state("Show"));
  EXPECT_FALSE(animator.is_in_state("Hidden"));
  EXPECT_FALSE(animator.is_trigger_set("Start"));
  EXPECT_EQ(animator.current_state_length_s(), 1.0f);
  // The frame that enters the state does not add its own 0.25 s.
  EXPECT_EQ(animator.normalized_time(), 0.0f);
}

TEST_F(AnimatorTest, WritesTheClipPoseOfEveryPropertyFrameByFrame) {
  struct Expected {
    float image_alpha, text_alpha, scale, x, y;
    bool badge_active;
    float normalized;
  };
  // Row i is the pose after frame i + 1. Row 1, for example, is 0.25 s into the clip: the text's
  // alpha is 1 - 0.25 * 0.5 = 0.875 and x is 0.25 * 100 = 25.
  const Expected per_frame[] = {
      {0.0f, 1.0f, 1.0f, 0, 0, false, 0.0f},  // entered: the pose at 0 s
      {0.25f, 0.875f, 1.25f, 25, -10, false, 0.25f},
      {0.5f, 0.75f, 1.5f, 50, -20, true, 0.5f},  // the active key steps exactly on 0.5 s
      {0.75f, 0.625f, 1.75f, 75, -30, true, 0.75f},
      {1.0f, 0.5f, 2.0f, 100, -40, true, 1.0f},
      {1.0f, 0.5f, 2.0f, 100, -40, true, 1.25f},  // played once: the last pose holds
  };
  animator.set_trigger("Start");
  for (size_t i = 0; i < std::size(per_frame); ++i) {
    SCOPED_TRACE(i);
    frames(1);
    const Expected& e = per_frame[i];
    EXPECT_FLOAT_EQ(image.colour.a, e.image_alpha);
    EXPECT_FLOAT_EQ(icon_text.colour.a, e.text_alpha);
    EXPECT_FLOAT_EQ(icon.transform().local_scale.x, e.scale);
    EXPECT_FLOAT_EQ(icon.transform().local_scale.y, e.scale);
    EXPECT_FLOAT_EQ(icon.transform().local_scale.z, 1.0f);
    EXPECT_FLOAT_EQ(icon_rect.anchored_position.x, e.x);
    EXPECT_FLOAT_EQ(icon_rect.anchored_position.y, e.y);
    EXPECT_EQ(badge.active_self(), e.badge_active);
    EXPECT_FLOAT_EQ(animator.normalized_time(), e.normalized);
    // Untouched channels stay as they were.
    EXPECT_FLOAT_EQ(image.colour.r, 1.0f);
  }
}

TEST_F(AnimatorTest, TriggerIsConsumedOnceAndTheClipEndReturnsToTheExitState) {
  animator.set_trigger("Blink");
  animator.set_trigger("Blink");  // already set: still one trigger
  frames(1);
  EXPECT_TRUE(animator.is_in_state("Blink"));
  EXPECT_FALSE(animator.is_trigger_set("Blink"));
  EXPECT_EQ(animator.current_state_length_s(), 0.5f);

  frames(1);  // 0.25 s of 0.5 s
  EXPECT_TRUE(animator.is_in_state("Blink"));
  frames(1);  // the clip ends: back to Hidden, with the clip's last pose written on the way
  EXPECT_TRUE(animator.is_in_state("Hidden"));
  // Hidden has no clip that could write a scale, so the 1.5 from the end of Blink stays.
  EXPECT_FLOAT_EQ(banner.transform().local_scale.x, 1.5f);
  frames(4);
  EXPECT_TRUE(animator.is_in_state("Hidden"));  // no second blink
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionUsesIt) {
  animator.set_trigger("Hide");  // only Show leaves on Hide
  frames(3);
  EXPECT_TRUE(animator.is_in_state("Hidden"));
  EXPECT_TRUE(animator.is_trigger_set("Hide"));

  animator.set_trigger("Start");
  frames(1);
  EXPECT_TRUE(animator.is_in_state("Show"));  // one transition per frame
  // The Hide set back in Hidden is still waiting and ends Show here, one frame after it was
  // entered.
  frames(1);
  EXPECT_TRUE(animator.is_in_state("Hidden"));
  EXPECT_FALSE(animator.is_trigger_set("Hide"));

  animator.set_trigger("Start");
  animator.reset_trigger("Start");
  frames(1);
  EXPECT_TRUE(animator.is_in_state("Hidden"));
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsTheCurrentState) {
  animator.set_trigger("Blink");
  frames(2);
  EXPECT_EQ(animator.current_state_time_s(), 0.25f);
  // Without this trigger the next frame would bring the play time to 0.5 s and leave for Hidden.
  animator.set_trigger("Blink");
  frames(1);  // the any-state transition goes before Blink's own exit at 0.5 s
  EXPECT_TRUE(animator.is_in_state("Blink"));
  EXPECT_EQ(animator.current_state_time_s(), 0.0f);
}

TEST_F(AnimatorTest, ScaledTimeZeroHoldsThePlayTime) {
  animator.set_trigger("Start");
  frames(2);
  runtime.set_time_scale(0.0f);
  // The frames still run, but each adds 0.25 * 0 s, so the play time stays at 0.25 s and the alpha
  // with it.
  frames(5);
  EXPECT_EQ(animator.current_state_time_s(), 0.25f);
  EXPECT_FLOAT_EQ(image.colour.a, 0.25f);
  runtime.set_time_scale(1.0f);
  frames(1);
  EXPECT_EQ(animator.current_state_time_s(), 0.5f);
}

TEST_F(AnimatorTest, DisablingResetsToTheDefaultStateUnlessAskedToKeepIt) {
  struct Case {
    DisableBehaviour behaviour;
    const char* state_after;
    float time_after;
    bool hide_still_set;
  };
  const Case cases[] = {{DisableBehaviour::ResetState, "Hidden", 0.0f, false},
                        {DisableBehaviour::KeepState, "Show", 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state_after);
    animator.disable_behaviour = c.behaviour;
    // Both cases share one animator; a new controller puts it back in Hidden.
    animator.set_controller(banner_controller());
    animator.set_trigger("Start");
    frames(3);
    // Set after the last frame, so it is still pending when the banner is hidden. No frame may run
    // before the checks below, or the KeepState case would use it up and leave Show.
    animator.set_trigger("Hide");
    banner.set_active(false);
    animator.set_trigger("Blink");  // ignored while hidden
    banner.set_active(true);
    EXPECT_EQ(animator.current_state_name(), c.state_after);
    EXPECT_EQ(animator.current_state_time_s(), c.time_after);
    EXPECT_EQ(animator.is_trigger_set("Hide"), c.hide_still_set);
    EXPECT_FALSE(animator.is_trigger_set("Blink"));
  }
}

TEST_F(AnimatorTest, UnknownTriggerIsRefusedWithOneWarning) {
  LogCapture log;
  animator.set_trigger("Strat");
  animator.set_trigger("Strat");
  EXPECT_FALSE(animator.is_trigger_set("Strat"));
  EXPECT_EQ(log.count(LogLevel::Warning,
                      "Animator on Banner: no transition uses the trigger \"Strat\"; check the "
                      "trigger's name against the controller"),
            1);
}

TEST_F(AnimatorTest, LoopingClipWrapsItsPoseWhileNormalizedTimeGrows) {
  auto pulse = std::make_shared<AnimationClip>("Pulse", ClipWrap::Loop);
  pulse->track("", AnimatedProperty::ColourAlpha).key(0.0f, 0.0f).key(0.5f, 1.0f);
  auto c = std::make_shared<AnimatorController>();
  c->add_state("Pulse", pulse);
  animator.set_controller(c);
  EXPECT_TRUE(animator.is_in_state("Pulse"));
  frames(3);
  // Setting the controller enters its first state at once, so all three frames count: 0.75 s / 0.5
  // s = 1.5. The pose is taken at 0.75 - 0.5 = 0.25 s, halfway to the last key, which gives alpha
  // 0.5.
  EXPECT_FLOAT_EQ(animator.normalized_time(), 1.5f);
  EXPECT_FLOAT_EQ(image.colour.a, 0.5f);
}

TEST_F(AnimatorTest, PlayEntersAStateByName) {
  // Unlike a trigger, play changes the state within the call; no frame runs in this test.
  EXPECT_TRUE(animator.play("Show"));
  EXPECT_TRUE(animator.is_in_state("Show"));
  LogCapture log;
  EXPECT_FALSE(animator.play("Shwo"));
  EXPECT_TRUE(animator.is_in_state("Show"));
  EXPECT_EQ(log.errors(), 1);
}

TEST_F(AnimatorTest, WithoutAControllerNothingIsCurrent) {
  Animator& idle = canvas_object.create_child("Idle").add_component<Animator>();
  idle.set_trigger("Start");
  frames(1);
  EXPECT_EQ(idle.current_state_name(), "");
  // The current name reads as empty here, but that must not make the empty name count as a state.
  EXPECT_FALSE(idle.is_in_state(""));
  EXPECT_EQ(idle.current_state_length_s(), 0.0f);
}

TEST(AnimatorControllerTest, RefusesBrokenDefinitionsWithAnErrorEach) {
  AnimatorController c;
  LogCapture log;
  EXPECT_TRUE(c.add_state("Idle"));
  EXPECT_TRUE(c.add_state("Show"));
  // The refused calls are a name used twice, an unknown target, an unknown source, an empty
  // trigger in both kinds of triggered transition, and an exit to an unknown state: six calls, one
  // error each.
  EXPECT_FALSE(c.add_state("Idle"));
  EXPECT_FALSE(c.add_transition("Idle", "Go", "Nowhere"));
  EXPECT_FALSE(c.add_transition("Nowhere", "Go", "Show"));
  EXPECT_FALSE(c.add_transition("Idle", "", "Show"));
  EXPECT_FALSE(c.add_any_state_transition("", "Show"));
  EXPECT_FALSE(c.add_exit_transition("Show", "Nowhere"));
  EXPECT_EQ(log.errors(), 6);
  EXPECT_EQ(c.states().size(), 2u);
  EXPECT_TRUE(c.transitions().empty());
  // States are numbered from 0 in the order they were added; the refused second Idle took no
  // number.
  EXPECT_EQ(c.find_state("Show"), 1);
}

}  // namespace
}  // namespace tiltaim
