// The clip text format: a full clip, and the message for each kind of mistake.
#include "core/ui/animation_clip_format.h"

#include <gtest/gtest.h>

namespace tiltaim {
namespace {

// One text mixes the spellings the parser has to accept: both line endings, indented and blank
// lines, a comment after a statement, runs of spaces, a signed number, a quoted name and a last
// line without a newline.
TEST(AnimationClipFormatTest, ReadsEveryStatement) {
  const char* text =
      "# The banner fades in while its icon pops.\r\n"
      "clip BannerShow\r\n"
      "  loop\n"
      "length 0.75   # longer than the keys\n"
      "\n"
      "track . alpha\n"
      "key 0 0\n"
      "key +0.25 1\n"
      "track Icon local_scale\n"
      "key 0   1 1 1\n"
      "key 0.1 1.2 1.25 1\n"
      "track \"Close Button\" anchored_position\n"
      "key 0.5 -12.5 40\n"
      "track Badge active\n"
      "key 0.3 1";
  // The second argument names the source in error messages, which the assertion below prints if
  // parsing fails.
  const auto r = parse_animation_clip(text, "banner.clip");
  ASSERT_TRUE(r) << r.message();
  // One star takes the value out of the result and the other follows the pointer it holds, so
  // success has to be asserted first.
  const AnimationClip& clip = **r;
  EXPECT_EQ(clip.name(), "BannerShow");
  EXPECT_EQ(clip.wrap(), ClipWrap::Loop);
  // The latest key is at 0.5 s, so 0.75 can only come from the `length` statement.
  EXPECT_EQ(clip.length_s(), 0.75f);
  // Fatal on a mismatch, because the checks below index the tracks directly, in the order of the
  // text.
  ASSERT_EQ(clip.tracks().size(), 4u);

  const AnimationTrack& alpha = clip.tracks()[0];
  // The text writes the object itself as "."; the track stores it as an empty target.
  EXPECT_EQ(alpha.target(), "");
  EXPECT_EQ(alpha.property(), AnimatedProperty::ColourAlpha);
  ASSERT_EQ(alpha.keys().size(), 2u);
  EXPECT_EQ(alpha.keys()[1].time_s, 0.25f);
  // A property with a single value keeps it in x.
  EXPECT_EQ(alpha.keys()[1].value.x, 1.0f);

  const AnimationTrack& scale = clip.tracks()[1];
  EXPECT_EQ(scale.target(), "Icon");
  EXPECT_EQ(scale.property(), AnimatedProperty::LocalScale);
  EXPECT_EQ(scale.keys()[1].value, (Vec3{1.2f, 1.25f, 1}));

  const AnimationTrack& position = clip.tracks()[2];
  EXPECT_EQ(position.target(), "Close Button");
  EXPECT_EQ(position.property(), AnimatedProperty::AnchoredPosition);
  // An anchored position takes two numbers, and z stays 0.
  EXPECT_EQ(position.keys()[0].value, (Vec3{-12.5f, 40, 0}));

  EXPECT_EQ(clip.tracks()[3].property(), AnimatedProperty::Active);
  // This key is on the unterminated last line, so it shows that the end of the text closes a line
  // too.
  EXPECT_EQ(clip.tracks()[3].keys()[0].time_s, 0.3f);
}

// With neither `length` nor `loop`, the clip lasts until its latest key, here 0.4 s, and plays
// once.
TEST(AnimationClipFormatTest, LengthDefaultsToTheLatestKeyAndPlayingOnce) {
  const auto r = parse_animation_clip("clip Fade\ntrack . alpha\nkey 0 1\nkey 0.4 0\n");
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ((*r)->length_s(), 0.4f);
  EXPECT_EQ((*r)->wrap(), ClipWrap::Once);
}

// Each text holds one mistake and is paired with the complete message, made of the source name, a
// line number counted from 1, and the explanation.
TEST(AnimationClipFormatTest, MistakesAreReportedWithTheirLineAndTheFix) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The line reported is the one to edit, not always the one where the mistake shows. A track
  // without keys is noticed at the next `track` or at the end of the text, yet the message names
  // the track's own line: 3 in the case with a blank line, since blank lines count. Two keys at
  // 0.5 s are an error here, although AnimationTrack::key called from code replaces the earlier
  // value.
  const Case cases[] = {
      {"", "fade.clip:1: the text holds no clip; start it with `clip NAME`"},
      {"# only a comment\n", "fade.clip:1: the text holds no clip; start it with `clip NAME`"},
      {"track . alpha\n", "fade.clip:1: a clip starts with `clip NAME`, got `track` first"},
      {"clip\n", "fade.clip:1: expected `clip NAME`, got 1 word"},
      {"clip A\nclip B\n", "fade.clip:2: `clip` appears twice; one text holds one clip"},
      {"clip A\nlength 1\nlength 2\n", "fade.clip:3: `length` appears twice"},
      {"clip A\nlength -1\n", "fade.clip:2: the length must be 0 s or more"},
      {"clip A\nloop\nloop\n", "fade.clip:3: `loop` appears twice"},
      {"clip A\nfade 1\n",
       "fade.clip:2: unknown statement `fade`; use clip, length, loop, track or key"},
      {"clip A\ntrack . colour\n",
       "fade.clip:2: unknown property \"colour\"; use local_scale, anchored_position, alpha or "
       "active"},
      {"clip A\ntrack alpha\n", "fade.clip:2: expected `track TARGET PROPERTY`, got 2 words"},
      {"clip A\ntrack \"Close Button alpha\n",
       "fade.clip:2: a quoted name is not closed; add the closing \""},
      {"clip A\ntrack \"Close\"Button alpha\n",
       "fade.clip:2: put a space after the closing \" of a quoted name"},
      {"clip A\nkey 0 1\n", "fade.clip:2: a `key` needs a `track TARGET PROPERTY` line above it"},
      {"clip A\ntrack . alpha\nkey 0 1 2\n",
       "fade.clip:3: a key of this track is `key SECONDS` and 1 value, got 2"},
      {"clip A\ntrack . local_scale\nkey 0 1 1\n",
       "fade.clip:3: a key of this track is `key SECONDS` and 3 values, got 2"},
      {"clip A\ntrack . alpha\nkey x 1\n",
       "fade.clip:3: the key time must be a finite decimal number, got \"x\""},
      {"clip A\ntrack . alpha\nkey 0 1,5\n",
       "fade.clip:3: a key value must be a finite decimal number, got \"1,5\""},
      {"clip A\ntrack . alpha\nkey 0 nan\n",
       "fade.clip:3: a key value must be a finite decimal number, got \"nan\""},
      {"clip A\ntrack . alpha\nkey -0.5 1\n", "fade.clip:3: key times must be 0 s or more"},
      {"clip A\ntrack . alpha\nkey 0.5 1\nkey 0.5 0\n",
       "fade.clip:4: the key at 0.5 s is not after the one before it; keys of a track must be in "
       "increasing time order"},
      {"clip A\n\ntrack . alpha\ntrack Icon active\nkey 0 1\n",
       "fade.clip:3: the track has no keys; add `key SECONDS VALUES...` lines under it"},
      {"clip A\ntrack . alpha\n",
       "fade.clip:2: the track has no keys; add `key SECONDS VALUES...` lines under it"},
      {"clip A\ntrack . alpha\nkey 0 1\ntrack . alpha\nkey 1 0\n",
       "fade.clip:4: the track \". alpha\" appears twice; put all its keys under one `track` "
       "line"},
  };
  for (const Case& c : cases) {
    // All cases share the same assertions, so the trace tells which text failed.
    SCOPED_TRACE(c.text);
    const auto r = parse_animation_clip(c.text, "fade.clip");
    // A text that parses by mistake ends the whole test here, before message() is asked of a
    // success; the cases after it do not run.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), c.error);
  }
}

}  // namespace
}  // namespace tiltaim
