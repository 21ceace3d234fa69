// The emulated phone through the aim pointer: each arrow key moves the pointer along one screen
// axis at a steady rate, Shift finely, anywhere (far past an edge, after a calibration at the
// tilt's limit), and Home brings it back to the centre; the phone window's picture of the pose.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aim/emulated_pose_indicator.h"
#include "aim/gyro_to_mouse_convertor.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "platform/prefs/memory_preferences.h"
#include "platform/sensors/emulated_source.h"
#include "platform/sensors/source_head_tracking.h"

namespace tiltaim {
namespace {

using G = GyroToMouseConvertor;
constexpr float kFrame_s = 1.0f / 60;
constexpr float kScreen_deg = 47.5f;  // the default screen, 1:1

// Runs the emulated source, the head-tracking service and the aim component together on a
// hand-driven clock, with keys as the only input. Every test starts with the phone straight ahead,
// calibrated there and the smoothing settled.
class EmulatedPointerTest : public ::testing::Test {
 protected:
  EmulatedPointerTest() : scoped_(services()) {
    // The source reads time through this lambda, so a key's travel depends on now_s_ and not on
    // real time. The raw pointer is taken before the move because tracking_ owns the source from
    // then on.
    auto source = std::make_unique<EmulatedSource>([this] { return now_s_; });
    source_ = source.get();
    tracking_ = std::make_unique<SourceHeadTracking>(std::move(source));
    platform().head_tracking = tracking_.get();
    runtime_.create_object("Aim").add_component<G>();
    // The component's first step loads the tracking device, so a frame must run before the
    // calibration can read the emulated pose.
    frame();
    G::DoCalibrate();
    settle();
  }
  // tracking_ is destroyed before scoped_, as it is declared later, so the platform's pointer to
  // it is cleared before any member goes.
  ~EmulatedPointerTest() override { platform().head_tracking = nullptr; }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    p.input = &input_;
    return p;
  }

  void frame() {
    // The clock moves before the poll, which measures elapsed time by it, and the poll comes
    // before the step, so components see this frame's pose.
    now_s_ += kFrame_s;
    input_.begin_frame();
    tracking_->poll();
    runtime_.step(kFrame_s);
  }
  // Holds `keys` for `seconds`, then lets go and lets the smoothing settle.
  void hold(const std::vector<Key>& keys, float seconds) {
    for (Key k : keys) input_.press_key(k);
    // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6 frames even if the division comes out
    // just under 6.
    for (int i = 0; i < static_cast<int>(seconds / kFrame_s + 0.5f); ++i) frame();
    for (Key k : keys) input_.release_key(k);
    settle();
  }
  void settle() {
    // One frame more than the log holds, so the mean contains nothing but the resting pose.
    for (int i = 0; i < G::maxSizeMediumMouseCoordinate + 1; ++i) frame();
  }
  static Vec2 pointer() { return G::state().MediumMouseCoordinate; }

  double now_s_ = 0.0;
  Input input_;
  MemoryPreferences prefs_;
  ScopedPlatform scoped_;
  EmulatedSource* source_ = nullptr;
  std::unique_ptr<SourceHeadTracking> tracking_;
  Runtime runtime_;
};

TEST_F(EmulatedPointerTest, EachKeyMovesOneAxisAtItsRateAnywhere) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    float seconds;
    Vec2 move;  // screen fractions
  };
  // 15 / 47.5 = 0.3158 of the screen for each second a key is held; with Shift it is 3 / 47.5 =
  // 0.0632.
  const float full = 15.0f / kScreen_deg;  // one second at the steady rate
  const float fine = 3.0f / kScreen_deg;
  // The cases build on each other, so their order matters. Screen y grows downwards, hence the
  // negative moves for up. The pitch goes 15 up, back to 12, on to 27, then 30 down to 3 below
  // level, so it never meets its 45 degree limit.
  const std::vector<Case> cases = {
      {"a 0.1 s tap right", {Key::Right}, 0.1f, {0.1f * full, 0}},
      {"a 0.1 s tap right with Shift", {Key::Shift, Key::Right}, 0.1f, {0.1f * fine, 0}},
      {"up", {Key::Up}, 1.0f, {0, -full}},
      {"left, with the pointer above the centre", {Key::Left}, 2.0f, {-2 * full, 0}},
      {"down with Shift", {Key::Shift, Key::Down}, 1.0f, {0, fine}},
      // From 28.2 degrees left (1.8 right, then 30 left) to the turn's limit, 80 left.
      {"left far past the edge, to the limit", {Key::Left}, 10.0f, {-51.8f / kScreen_deg, 0}},
      {"up, out there", {Key::Up}, 1.0f, {0, -full}},
      {"right, out there", {Key::Right}, 1.0f, {full, 0}},
      {"down, out there", {Key::Down}, 2.0f, {0, 2 * full}},
  };
  for (const Case& c : cases) {
    // Only the difference is compared, since each case starts wherever the last one ended.
    const Vec2 before = pointer();
    hold(c.keys, c.seconds);
    const Vec2 moved = pointer() - before;
    EXPECT_NEAR(moved.x, c.move.x, 2e-4f) << c.what;
    EXPECT_NEAR(moved.y, c.move.y, 2e-4f) << c.what;
  }
  // A 0.1 s tap on a 1920 px monitor: 1.5 degrees of 47.5.
  EXPECT_NEAR(0.1f * full * 1920.0f, 61.0f, 1.0f);

  input_.press_key(Key::Home);
  frame();
  input_.release_key(Key::Home);
  settle();
  // The calibration was made straight ahead, so a pose of zero yaw and pitch is the centre again.
  EXPECT_NEAR(pointer().x, 0.5f, 1e-5f);
  EXPECT_NEAR(pointer().y, 0.5f, 1e-5f);
  EXPECT_EQ(source_->yaw_deg(), 0.0f);
  EXPECT_EQ(source_->pitch_deg(), 0.0f);
}

TEST_F(EmulatedPointerTest, ACalibrationAtTheTiltsLimitLeavesLeftAndRightLive) {
  hold({Key::Up}, 10.0f);
  // Ten seconds at 15 degrees per second would be 150, so only the limit can give exactly 45.
  ASSERT_EQ(source_->pitch_deg(), 45.0f) << "the tilt stops at its limit";
  G::DoCalibrate();
  settle();
  // Goes right, back to the centre, then out to the left, so both sides of the centre are covered.
  for (Key k : {Key::Right, Key::Left, Key::Left}) {
    const Vec2 before = pointer();
    hold({k}, 1.0f);
    const Vec2 moved = pointer() - before;
    const float sign = k == Key::Right ? 1.0f : -1.0f;
    // A turn about the vertical sweeps a smaller arc when pointing 45 degrees up, roughly cos 45 =
    // 0.71 of the turn, and it bends off the horizontal. So the sideways move has only a lower
    // bound, and a small vertical drift is allowed.
    EXPECT_GT(moved.x * sign, 0.45f * 15.0f / kScreen_deg) << "about half the rate or more";
    EXPECT_LT(std::abs(moved.y), 0.2f * std::abs(moved.x));
  }
}

TEST_F(EmulatedPointerTest, ThePictureShowsThePoseAndTheCalibratedCentreOnlyForTheEmulatedSource) {
  GameObject& root = runtime_.create_object("Indicator");
  auto& indicator = root.add_component<EmulatedPoseIndicator>();
  GameObject& face = root.create_child("Face");
  GameObject& box = face.create_child("Box");
  auto& box_rect = box.add_component<RectTransform>();
  box_rect.size_delta = {160.0f, 90.0f};  // one pixel per degree
  indicator.face = Ref<GameObject>(&face);
  indicator.box = Ref<RectTransform>(&box_rect);
  indicator.dot = Ref<RectTransform>(&box.create_child("Dot").add_component<RectTransform>());
  indicator.ring = Ref<RectTransform>(&box.create_child("Ring").add_component<RectTransform>());
  indicator.words = Ref<Text>(&face.add_component<Text>());
  // The references must be set before this frame, in which the indicator first fills in the
  // picture.
  frame();
  ASSERT_TRUE(face.active_self());
  EXPECT_EQ(indicator.words->text, "straight\nahead");

  hold({Key::Right}, 2.0f);             // 30 degrees right
  hold({Key::Shift, Key::Down}, 1.0f);  // 3 down
  EXPECT_EQ(indicator.words->text, "30.0\u00B0 right\n3.0\u00B0 down");
  EXPECT_NEAR(indicator.dot->anchored_position.x, 30.0f, 0.01f);
  // The picture's y grows upwards, opposite to the pointer's, so 3 degrees down is -3.
  EXPECT_NEAR(indicator.dot->anchored_position.y, -3.0f, 0.01f);
  EXPECT_NEAR(indicator.ring->anchored_position.x, 0.0f, 0.01f) << "calibrated ahead";
  EXPECT_NEAR(indicator.ring->anchored_position.y, 0.0f, 0.01f);
  // From 30 right, 150 degrees of travel stops at the 80 degree limit, which is half the box's 160
  // pixels.
  hold({Key::Left}, 10.0f);
  EXPECT_NEAR(indicator.dot->anchored_position.x, -80.0f, 0.01f) << "at the box's edge";

  tracking_->load_device("None");
  frame();
  EXPECT_FALSE(face.active_self());
}

TEST(EmulatedPoseIndicator, TheAnglesFromAheadAreTheEmulatedYawAndPitch) {
  // The corner poses check that yaw and pitch are still told apart when both are at their limits.
  for (const Vec2 pose : {Vec2{0, 0}, Vec2{-80, 45}, Vec2{80, -45}, Vec2{33.3f, 12.0f}}) {
    const Vec2 read = EmulatedPoseIndicator::AnglesFromAhead(EmulatedSource::pose(pose.x, pose.y));
    EXPECT_NEAR(read.x, pose.x, 1e-3f);
    EXPECT_NEAR(read.y, pose.y, 1e-3f);
  }
  // Both angles would print as 0.0 at one decimal, so the words say straight ahead instead.
  EXPECT_EQ(EmulatedPoseIndicator::Describe({-0.04f, 0.04f}), "straight\nahead");
  // 12.25 is exact in binary, so 12.3 means that halves round away from zero. A zero pitch reads
  // as up when the yaw is not zero.
  EXPECT_EQ(EmulatedPoseIndicator::Describe({-12.25f, 0.0f}), "12.3\u00B0 left\n0.0\u00B0 up");
}

}  // namespace
}  // namespace tiltaim
