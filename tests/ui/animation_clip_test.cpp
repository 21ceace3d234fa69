// Clip sampling: linear keys, stepped active flags, held ends, key order, lengths and wrapping.
#include "core/ui/animation_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/log.h"

namespace tiltaim {
namespace {

TEST(AnimationClipTest, TracksInterpolateLinearlyAndActiveFlagsStep) {
  AnimationClip clip("Pop");
  AnimationTrack& scale = clip.track("Icon", AnimatedProperty::LocalScale);
  scale.key(0.0f, Vec3{1, 1, 1}).key(0.5f, Vec3{2, 3, 1}).key(1.0f, Vec3{1, 1, 1});
  AnimationTrack& active = clip.track("Badge", AnimatedProperty::Active);
  active.key(0.2f, 0.0f).key(0.6f, 1.0f);

  struct Case {
    float t;
    Vec3 scale;
    float active;
  };
  const Case cases[] = {
      {0.0f, {1, 1, 1}, 0},           // before the first active key: held at it
      {0.25f, {1.5f, 2, 1}, 0},       // halfway up
      {0.5f, {2, 3, 1}, 0},           // on a key
      {0.59f, {1.82f, 2.64f, 1}, 0},  // active still the earlier key's value
      {0.6f, {1.8f, 2.6f, 1}, 1},     // steps exactly at its key
      {0.75f, {1.5f, 2, 1}, 1},      {3.0f, {1, 1, 1}, 1},  // after the last keys: held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Vec3 s = scale.sample(c.t);
    EXPECT_NEAR(s.x, c.scale.x, 1e-5f);
    EXPECT_NEAR(s.y, c.scale.y, 1e-5f);
    EXPECT_NEAR(s.z, c.scale.z, 1e-5f);
    EXPECT_EQ(active.sample(c.t).x, c.active);
  }
}

TEST(AnimationClipTest, KeysAreKeptInTimeOrderAndBadOnesRefused) {
  AnimationClip clip("Fade");
  LogCapture log;
  AnimationTrack& alpha = clip.track("", AnimatedProperty::ColourAlpha);
  alpha.key(1.0f, 1.0f).key(0.0f, 0.0f).key(0.5f, 0.2f).key(0.5f, 0.4f);  // replaces 0.2
  alpha.key(-1.0f, 0.0f).key(std::nanf(""), 0.0f).key(2.0f, INFINITY);
  ASSERT_EQ(alpha.keys().size(), 3u);
  EXPECT_EQ(alpha.keys()[0].time_s, 0.0f);
  EXPECT_EQ(alpha.keys()[1].value.x, 0.4f);
  EXPECT_EQ(alpha.keys()[2].time_s, 1.0f);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "key ignored"), 3);
  // Asking for the same track again gives the same one; "." names the own object as "" does.
  EXPECT_EQ(&clip.track("", AnimatedProperty::ColourAlpha), &alpha);
  EXPECT_EQ(&clip.track(".", AnimatedProperty::ColourAlpha), &alpha);
  EXPECT_EQ(alpha.target(), "");
  EXPECT_EQ(clip.tracks().size(), 1u);
  // An empty track samples as zero rather than failing.
  EXPECT_EQ(clip.track("", AnimatedProperty::Active).sample(0.3f).x, 0.0f);
}

TEST(AnimationClipTest, LengthAndTimeInsideTheClip) {
  AnimationClip clip("Blink");
  EXPECT_EQ(clip.length_s(), 0.0f);
  EXPECT_EQ(clip.clip_time_s(5.0f), 0.0f);
  clip.track("", AnimatedProperty::ColourAlpha).key(0.0f, 1.0f).key(0.25f, 0.0f);
  clip.track("Icon", AnimatedProperty::ColourAlpha).key(0.5f, 1.0f);
  EXPECT_EQ(clip.length_s(), 0.5f);  // the latest key of any track

  EXPECT_EQ(clip.clip_time_s(0.75f), 0.5f);  // once: held at the end
  clip.set_wrap(ClipWrap::Loop);
  EXPECT_EQ(clip.clip_time_s(0.75f), 0.25f);
  EXPECT_EQ(clip.clip_time_s(1.0f), 0.0f);

  clip.set_length_s(2.0f);
  EXPECT_EQ(clip.length_s(), 2.0f);
  LogCapture log;
  clip.set_length_s(-1.0f);
  EXPECT_EQ(clip.length_s(), 2.0f);
  EXPECT_EQ(log.errors(), 1);
}

}  // namespace
}  // namespace tiltaim
