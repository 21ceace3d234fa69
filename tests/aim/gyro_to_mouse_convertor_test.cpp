// GyroToMouseConvertor: orientations to screen fractions, screen geometry from the preferences,
// the five-frame smoothing, calibration and the device start-up steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "aim/aim_fixture.h"
#include "aim/aim_operations.h"
#include "aim/gyro_to_mouse_convertor.h"
#include "core/operations.h"

namespace tiltaim {
namespace {

using G = GyroToMouseConvertor;
constexpr float kTolerance = 1e-4f;  // the expected fractions are given to five places

class GyroToMouseConvertorTest : public AimFixture {
 protected:
  // The runtime owns the component. The reference holds until the test destroys its object.
  G& make_convertor() { return runtime_.create_object("Aim").add_component<G>(); }
};

// An empty ratio or screen_size leaves that preference unset, so the case runs on the default. x
// and y are screen fractions from the top left corner, and values outside 0 to 1 are off screen.
struct PositionCase {
  const char* name;
  std::optional<Vec2> ratio;
  std::optional<float> screen_size;
  float centre_yaw_deg;
  float yaw_deg, pitch_deg, roll_deg;
  float x, y;
};

TEST_F(GyroToMouseConvertorTest, OrientationsGiveTheseRawFractions) {
  // Each fraction is 0.5 plus the angle from the centre over the screen's size in degrees. 5 right
  // on the default screen is 0.5 + 5 / 47.5 = 0.60526; at 16:9 the width is 84.444, so 10 right is
  // 0.5 + 10 / 84.444 = 0.61842. Up subtracts, because y grows downwards.
  const std::vector<PositionCase> cases = {
      {"unmoved after calibration", {}, {}, 0, 0, 0, 0, 0.5f, 0.5f},
      {"5 degrees right", {}, {}, 0, 5, 0, 0, 0.60526f, 0.5f},
      {"5 degrees left", {}, {}, 0, -5, 0, 0, 0.39474f, 0.5f},
      {"5 degrees up", {}, {}, 0, 0, 5, 0, 0.5f, 0.39474f},
      {"5 degrees down", {}, {}, 0, 0, -5, 0, 0.5f, 0.60526f},
      {"16:9, 10 degrees right", Vec2{16, 9}, 0.5f, 0, 10, 0, 0, 0.61842f, 0.5f},
      {"16:9, 5 degrees up spans the shorter side", Vec2{16, 9}, 0.5f, 0, 0, 5, 0, 0.5f, 0.39474f},
      {"9:16, 5 degrees right spans the shorter side", Vec2{9, 16}, 0.5f, 0, 5, 0, 0, 0.60526f,
       0.5f},
      {"size 0 (5 degrees), 1 degree right", {}, 0.0f, 0, 1, 0, 0, 0.7f, 0.5f},
      {"past the right edge", {}, {}, 0, 30, 0, 0, 1.13158f, 0.5f},
      {"past the top edge", {}, {}, 0, 0, 30, 0, 0.5f, -0.13158f},
      {"190 right counts as 170 left", {}, {}, 0, 190, 0, 0, -3.07895f, 0.5f},
      {"rolled 40 degrees, 5 right", {}, {}, 0, 5, 0, 40, 0.60526f, 0.5f},
      {"centre turned 40, then 5 more right", {}, {}, 40, 45, 0, 0, 0.60526f, 0.5f},
      {"centre turned -120, then 5 left", {}, {}, -120, -125, 0, 0, 0.39474f, 0.5f},
  };
  const G& convertor = make_convertor();
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the ratio and size of the previous case, which would otherwise apply to a case that
    // sets neither.
    prefs_.delete_all();
    if (c.ratio) G::SetScreenRatio(*c.ratio);
    if (c.screen_size) G::SetScreenSizeAlpha(*c.screen_size);
    hold(c.centre_yaw_deg, 0);
    G::DoCalibrate();
    hold(c.yaw_deg, c.pitch_deg, c.roll_deg);
    // Reads the raw position straight from the orientation. No frame is stepped, so the smoothing
    // plays no part.
    const Vec2 p = convertor.GetMouseCoordinate();
    EXPECT_NEAR(p.x, c.x, kTolerance);
    EXPECT_NEAR(p.y, c.y, kTolerance);
  }
}

TEST_F(GyroToMouseConvertorTest, RollAboutThePointingDirectionChangesNothing) {
  const G& convertor = make_convertor();
  hold(0, 0);
  G::DoCalibrate();
  // The last aim points up and almost backwards, where the yaw is close to its wrap at 180.
  const std::vector<std::pair<float, float>> aims = {{0, 0}, {12, 7}, {-30, -20}, {170, 45}};
  for (auto [yaw, pitch] : aims) {
    hold(yaw, pitch, 0);
    const Vec2 unrolled = convertor.GetMouseCoordinate();
    for (float roll : {-170.0f, -75.0f, 33.0f, 90.0f, 179.0f}) {
      SCOPED_TRACE("yaw " + std::to_string(yaw) + " pitch " + std::to_string(pitch) + " roll " +
                   std::to_string(roll));
      hold(yaw, pitch, roll);
      const Vec2 p = convertor.GetMouseCoordinate();
      EXPECT_NEAR(p.x, unrolled.x, kTolerance);
      EXPECT_NEAR(p.y, unrolled.y, kTolerance);
    }
  }
}

TEST_F(GyroToMouseConvertorTest, RemoveRollKeepsThePointingDirectionWithItsZAxisDownAcrossIt) {
  // The quarter turn that RemoveRoll appends, from the look rotation along down.
  const Quat d = look_rotation({0, -1, 0}, {0, 1, 0});
  // 0.70710678 is both the sine and the cosine of 45 degrees, half the angle, so this is +90
  // degrees about x.
  EXPECT_NEAR(d.x, 0.70710678f, 1e-6f);
  EXPECT_NEAR(d.y, 0.0f, 1e-6f);
  EXPECT_NEAR(d.z, 0.0f, 1e-6f);
  EXPECT_NEAR(d.w, 0.70710678f, 1e-6f);

  for (auto [yaw, pitch, roll] : std::vector<std::array<float, 3>>{
           {0, 0, 0}, {25, 10, 60}, {-140, -35, -100}, {90, 70, 10}}) {
    SCOPED_TRACE(std::to_string(yaw) + " " + std::to_string(pitch) + " " + std::to_string(roll));
    const Quat q = held_phone(yaw, pitch, roll);
    const Quat r = G::RemoveRoll(q);
    // The phone's y axis, its top edge, is the pointing direction, and RemoveRoll must leave it
    // where it was.
    const Vec3 pointing = rotate(q, {0, 1, 0});
    const Vec3 kept = rotate(r, {0, 1, 0});
    const Vec3 across = rotate(r, {0, 0, 1});
    EXPECT_NEAR(length(kept - pointing), 0.0f, 1e-5f);
    EXPECT_NEAR(dot(across, pointing), 0.0f, 1e-5f);
    // Downward across the pointing direction: in the vertical plane through it, below it.
    EXPECT_LT(across.y, 0.0f);
    // The cross product is the horizontal normal of the vertical plane through the pointing
    // direction, so a zero dot product puts the z axis in that plane. It has no direction when
    // pointing straight up or down, so the cases stop at 70 degrees of pitch.
    EXPECT_NEAR(dot(across, normalised(cross({0, 1, 0}, pointing))), 0.0f, 1e-5f);
  }
}

TEST_F(GyroToMouseConvertorTest, ScreenSizeFollowsScreenSizeAlphaClamped) {
  // The size runs linearly from 5 to 90 degrees: 0.25 gives 5 + 0.25 * 85 = 26.25. Values outside
  // 0 to 1 take the nearer end, while NaN, which has no nearer end, reads as the default 0.5.
  const std::vector<std::pair<float, float>> cases = {
      {0.0f, 5.0f},
      {1.0f, 90.0f},
      {0.25f, 26.25f},
      {0.5f, 47.5f},
      {1.5f, 90.0f},
      {-0.5f, 5.0f},
      {std::numeric_limits<float>::quiet_NaN(), 47.5f}};
  for (auto [alpha, degrees] : cases) {
    SCOPED_TRACE(alpha);
    G::SetScreenSizeAlpha(alpha);
    EXPECT_NEAR(G::GetScreenSize(), degrees, 1e-4f);
  }
  prefs_.delete_all();
  EXPECT_FLOAT_EQ(G::GetScreenSize(), 47.5f);  // the default 0.5
}

TEST_F(GyroToMouseConvertorTest, ScreenSizeInDegreeScalesTheLongerSide) {
  struct Case {
    Vec2 ratio;
    Vec2 degrees;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The shorter side gets the screen size and the longer one is scaled up by the ratio: 16:9 gives
  // 47.5 * 16 / 9 = 84.4444. With a bad part read as 1, 0:9 becomes 1:9 and the height 47.5 * 9 =
  // 427.5.
  const std::vector<Case> cases = {
      {{1, 1}, {47.5f, 47.5f}},
      {{16, 9}, {84.4444f, 47.5f}},
      {{9, 16}, {47.5f, 84.4444f}},
      {{4, 3}, {63.3333f, 47.5f}},
      // Not positive or not finite: read as 1.
      {{0, 9}, {47.5f, 427.5f}},
      {{-16, 9}, {47.5f, 427.5f}},
      {{16, inf}, {760.0f, 47.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ratio.x) + ":" + std::to_string(c.ratio.y));
    G::SetScreenRatio(c.ratio);
    const Vec2 w = G::ScreenSizeInDegree();
    EXPECT_NEAR(w.x, c.degrees.x, 1e-3f);
    EXPECT_NEAR(w.y, c.degrees.y, 1e-3f);
  }
}

TEST_F(GyroToMouseConvertorTest, GeometryIsStoredUnderItsKeysAndReadOnEveryUse) {
  G::SetScreenRatio({16, 9});
  G::SetScreenSizeAlpha(0.25f);
  EXPECT_EQ(prefs_.get_float("ScreenRatioX", 0), 16.0f);
  EXPECT_EQ(prefs_.get_float("ScreenRatioY", 0), 9.0f);
  EXPECT_EQ(prefs_.get_float("screenSize", 0), 0.25f);

  // Returns to the 1:1 default screen, so that the 5 degree turn below is 5 / 47.5 of it.
  prefs_.delete_all();
  G& convertor = make_convertor();
  hold(0, 0);
  G::DoCalibrate();
  hold(5, 0);
  runtime_.step(1.0f / 60);
  // The new component's log holds a single frame, so the smoothed position equals the raw one.
  EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.60526f, kTolerance);
  // A change made elsewhere (the monitor-settings panel) shows in the very next position.
  prefs_.set_float("screenSize", 0.0f);
  // An alpha of 0 makes the screen 5 degrees wide, so the same turn now lands a full width right
  // of the centre, at 1.5.
  EXPECT_NEAR(convertor.GetMouseCoordinate().x, 0.5f + 5.0f / 5.0f, kTolerance);
}

TEST_F(GyroToMouseConvertorTest, AdjustCoordinateIsTheNegatedSignedAngle) {
  // Euler angles arrive as 0 to 360, and a turn to the right comes out as 355 rather than -5.
  // Angles below 180 are negated and those from 180 up become 360 minus the angle, so 355 gives 5
  // and 180 stays positive.
  const std::vector<std::pair<float, float>> cases = {
      {0.0f, 0.0f},   {5.0f, -5.0f},    {179.0f, -179.0f}, {180.0f, 180.0f},
      {355.0f, 5.0f}, {359.99f, 0.01f}, {-0.003f, 0.003f}, {190.0f, 170.0f}};
  for (auto [angle, adjusted] : cases) {
    SCOPED_TRACE(angle);
    EXPECT_NEAR(G::adjustCoordinate(angle), adjusted, 1e-4f);
  }
}

TEST_F(GyroToMouseConvertorTest, SmoothingAveragesTheLatestFiveFrames) {
  make_convertor();
  hold(0, 0);
  G::DoCalibrate();
  // Eight frames overfill the log by three, and the jump back to -10 shows that the newest frame
  // weighs no more than the others.
  const std::vector<float> yaws = {0, 5, 10, 15, 20, 25, 30, -10};
  std::vector<float> raw;
  for (size_t frame = 0; frame < yaws.size(); ++frame) {
    hold(yaws[frame], 0);
    raw.push_back(0.5f + yaws[frame] / 47.5f);
    runtime_.step(1.0f / 60);
    // Until five frames exist the mean is over those so far: frame 3 averages 0, 5 and 10 to 5
    // degrees. Frame 6 has dropped the first 0 and averages 5 to 25, which is 15 degrees or
    // 0.81579.
    const size_t first = raw.size() > 5 ? raw.size() - 5 : 0;
    float sum = 0;
    for (size_t i = first; i < raw.size(); ++i) sum += raw[i];
    SCOPED_TRACE("frame " + std::to_string(frame + 1));
    EXPECT_NEAR(G::state().MediumMouseCoordinate.x, sum / static_cast<float>(raw.size() - first),
                kTolerance);
    EXPECT_NEAR(G::state().MediumMouseCoordinate.y, 0.5f, kTolerance);
  }
}

TEST_F(GyroToMouseConvertorTest, SmoothingPreferenceChoosesTheOneEuroFilterWithItsSettings) {
  EXPECT_EQ(G::Smoothing(), PointerSmoothing::FiveFrameMean) << "the default";
  // A stored number that matches no enumerator must fall back to the default, as the preference
  // can hold any integer.
  prefs_.set_int("Smoothing", 7);
  EXPECT_EQ(G::Smoothing(), PointerSmoothing::FiveFrameMean) << "not a member";
  G::SetSmoothing(PointerSmoothing::OneEuro);
  EXPECT_EQ(prefs_.get_int("Smoothing", 0), 1);
  prefs_.set_float("SmoothingMinCutoff", 3.0f);
  prefs_.set_float("SmoothingBeta", -1.0f);  // not a coefficient: the default
  const OneEuroConfig config = G::SmoothingFilter();
  EXPECT_EQ(config.min_cutoff_hz, 3.0f);
  EXPECT_EQ(config.beta, G::kDefaultSmoothingBeta);

  // A turn of 5 degrees held: the filter moves towards it by its own law, not the mean's.
  prefs_.set_float("SmoothingBeta", 0.0f);  // a plain low-pass at 3 Hz
  make_convertor();
  hold(0, 0);
  G::DoCalibrate();
  // The filter passes its first sample unchanged, so this frame puts it exactly on the centre
  // before the turn.
  runtime_.step(1.0f / 60);
  hold(5, 0);
  runtime_.step(1.0f / 60);
  // One step of a low-pass covers r / (r + 1) of the distance, where r = 2 pi * cutoff * dt =
  // 0.314. That is 0.239 of the 0.10526 step, which gives about 0.5252; the mean of two frames
  // would give 0.5526.
  const float r = 2.0f * 3.14159265f * 3.0f / 60.0f;
  const float step = 5.0f / 47.5f;
  EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.5f + step * r / (r + 1.0f), kTolerance);
  // Back to the mean: it has been fed all along, so it gives the mean of the frames so far.
  G::SetSmoothing(PointerSmoothing::FiveFrameMean);
  runtime_.step(1.0f / 60);
  // The log holds 0, 5 and 5 degrees, so the mean is two thirds of the step, about 0.5702. A log
  // fed only while selected would miss the second frame.
  EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.5f + step * 2.0f / 3.0f, kTolerance);
}

TEST_F(GyroToMouseConvertorTest, ACalibrationStartsEitherSmoothingOverFromTheNewCentre) {
  for (PointerSmoothing smoothing : {PointerSmoothing::FiveFrameMean, PointerSmoothing::OneEuro}) {
    SCOPED_TRACE(static_cast<int>(smoothing));
    G::SetSmoothing(smoothing);
    G& convertor = make_convertor();
    hold(0, 0);
    G::DoCalibrate();
    hold(80, 0);  // far off screen: (80 + 23.75) / 47.5 = 2.18 of the width
    // One second is far longer than the five-frame log and lets the One Euro filter come close to
    // the held position too.
    runtime_.run_frames(60, 1.0f / 60);
    ASSERT_GT(G::state().MediumMouseCoordinate.x, 2.0f);

    G::DoCalibrate();
    // Checked before any step: the calibration itself writes the smoothed position, so it does not
    // show the old one until the next frame.
    EXPECT_EQ(G::state().MediumMouseCoordinate, (Vec2{0.5f, 0.5f})) << "the new centre at once";
    // The phone still points at 80 degrees, which is now the centre. Six frames outlast the log,
    // so any leftover sample near 2.18 would show in one of the means.
    for (int frame = 1; frame <= 6; ++frame) {
      runtime_.step(1.0f / 60);
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.5f, kTolerance)
          << "nothing of the old centre";
    }
    // Every convertor writes the same shared state, so this one has to be gone before the next
    // round makes its own.
    runtime_.destroy(convertor.game_object());
    runtime_.step(1.0f / 60);
  }
}

TEST_F(GyroToMouseConvertorTest, ANewComponentStartsAnEmptyLogAndKeepsTheProcessWideState) {
  G& first = make_convertor();
  hold(20, 0);
  G::DoCalibrate();
  hold(25, 0);
  // Six frames fill the log with the position 5 degrees right of the centre, 0.60526.
  runtime_.run_frames(6, 1.0f / 60);
  const Quat centre = G::state().ScreenCenter;
  const Vec2 smoothed = G::state().MediumMouseCoordinate;

  runtime_.destroy(first.game_object());
  runtime_.step(1.0f / 60);
  // The centre and the smoothed position belong to the class, so they outlive the component that
  // set them.
  EXPECT_EQ(G::state().ScreenCenter, centre);
  EXPECT_EQ(G::state().MediumMouseCoordinate, smoothed);

  make_convertor();
  hold(20, 0);  // back at the centre: the new log holds only this frame's position
  runtime_.step(1.0f / 60);
  // Had the old log carried over, four samples of 0.60526 and one of 0.5 would give about 0.584.
  EXPECT_NEAR(G::state().MediumMouseCoordinate.x, 0.5f, kTolerance);
  EXPECT_NEAR(G::state().MediumMouseCoordinate.y, 0.5f, kTolerance);
}

TEST_F(GyroToMouseConvertorTest, CalibrationIsDoneOnceTheCentreIsNotTheIdentity) {
  EXPECT_FALSE(G::IsCalibrationDone());
  struct Case {
    float yaw_deg, pitch_deg, roll_deg;
    bool done;
  };
  // A flat phone is already a quarter turn from the identity, so calibrating it counts. Pointing
  // straight up cancels that turn and leaves the identity, which reads as not calibrated. The
  // comparison has a tolerance: 0.03 degrees from upright still counts as the identity, 0.5
  // degrees does not.
  const std::vector<Case> cases = {
      {0, 0, 0, true},     {90, 0, 0, true},  {-45, 30, 80, true},   {0, 60, 0, true},
      {0, 89.5f, 0, true}, {0, 90, 0, false}, {0, 89.97f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch_deg) + " yaw " + std::to_string(c.yaw_deg));
    hold(c.yaw_deg, c.pitch_deg, c.roll_deg);
    G::DoCalibrate();
    // The answer follows the latest calibration only, so it can go from true back to false, as the
    // upright cases show.
    EXPECT_EQ(G::IsCalibrationDone(), c.done);
  }
}

TEST_F(GyroToMouseConvertorTest, StartLoadsTheSecondDeviceAndSwitchesStereoOff) {
  struct Case {
    const char* name;
    std::vector<std::string> devices;
    std::vector<std::string> loads;
    StereoDisplay stereo;
  };
  // The second entry is the one loaded, whatever its name and however many follow. With fewer than
  // two entries neither the load nor the stereo switch happens.
  const std::vector<Case> cases = {
      {"two entries", {"None", "replay"}, {"replay"}, StereoDisplay::Off},
      {"three entries", {"None", "motion", "other"}, {"motion"}, StereoDisplay::Off},
      {"only None: nothing loaded, stereo left alone", {"None"}, {}, StereoDisplay::On},
      {"empty list", {}, {}, StereoDisplay::On},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracking_.devices = c.devices;
    tracking_.loads.clear();
    tracking_.stereo = StereoDisplay::On;
    G& convertor = make_convertor();
    // The component's start runs in this first step, not when it is added, so the loads are
    // checked after it.
    runtime_.step(1.0f / 60);
    EXPECT_EQ(tracking_.loads, c.loads);
    EXPECT_EQ(tracking_.stereo, c.stereo);
    // The start steps run once per component, so each case needs a new one.
    runtime_.destroy(convertor.game_object());
    runtime_.step(1.0f / 60);
  }
}

TEST_F(GyroToMouseConvertorTest, WithoutAHeadTrackingServiceTheOrientationIsTheIdentity) {
  Platform without = services();
  without.head_tracking = nullptr;
  // Replaces the fixture's services with a set that has the same preferences but no tracking, so
  // no code here may rely on the service being there.
  ScopedPlatform scoped(without);
  make_convertor();
  runtime_.step(1.0f / 60);
  EXPECT_EQ(G::CurrentGyroscope(), Quat::identity());
  G::DoCalibrate();
  // The calibration stores the identity, the same centre as for a phone pointing straight up, so
  // it does not count as done.
  EXPECT_FALSE(G::IsCalibrationDone());
}

TEST_F(GyroToMouseConvertorTest, DoCalibrateIsAClassLevelScriptOperation) {
  // The operation can be called by name only once it is registered.
  register_aim_operations();
  hold(30, 0);
  // No target is passed and no convertor exists in this test, so the operation has to work on the
  // class's shared state alone.
  const VoidResult called =
      Operations::instance().call("GyroToMouseConvertor.DoCalibrate", std::nullopt);
  ASSERT_TRUE(called) << called.message();
  EXPECT_TRUE(G::IsCalibrationDone());
  // The centre is stored with its roll removed and not as the raw orientation.
  EXPECT_EQ(G::state().ScreenCenter, G::RemoveRoll(held_phone(30, 0)));
}

}  // namespace
}  // namespace tiltaim
