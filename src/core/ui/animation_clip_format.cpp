/*
 * Turns the text of one clip into an AnimationClip in a single pass. Each line is split into
 * words, and a line that has any goes to a ClipParser, which keeps the clip, the track that takes
 * the keys and the line number between calls. Nothing later in the text checks the last track, so
 * the caller closes it after the last line. The first error ends the parse and gets the source
 * name and line number put in front.
 */
#include "core/ui/animation_clip_format.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/number_text.h"

namespace tiltaim {
namespace {

// Spaces, tabs and the carriage return of a CRLF line end separate words.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into words; a word that starts with '"' runs to the next '"'.
Result<std::vector<std::string>> split_words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos)
        return Error{"a quoted name is not closed; add the closing \""};
      words.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      // Only a blank or the end of the line may follow the closing quote; even a `#` directly
      // after it is refused.
      if (i < line.size() && !is_blank(line[i]))
        return Error{"put a space after the closing \" of a quoted name"};
    } else {
      // A bare word also ends at `#`, so `key 0.5#half` gives `key` and `0.5`. A quote further
      // inside such a word is an ordinary character.
      size_t end = i;
      while (end < line.size() && !is_blank(line[end]) && line[end] != '#') ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

Result<float> parse_number(const std::string& word, std::string_view what) {
  if (const std::optional<float> value = decimal_from_text<float>(word)) return *value;
  return Error{std::string(what) + " must be a finite decimal number, got \"" + word + "\""};
}

std::optional<AnimatedProperty> property_named(std::string_view name) {
  if (name == "local_scale") return AnimatedProperty::LocalScale;
  if (name == "anchored_position") return AnimatedProperty::AnchoredPosition;
  if (name == "alpha") return AnimatedProperty::ColourAlpha;
  if (name == "active") return AnimatedProperty::Active;
  return std::nullopt;
}

size_t value_count(AnimatedProperty property) {
  switch (property) {
    case AnimatedProperty::LocalScale:
      return 3;
    case AnimatedProperty::AnchoredPosition:
      return 2;
    case AnimatedProperty::ColourAlpha:
    case AnimatedProperty::Active:
      return 1;
  }
  return 1;
}

// `count` includes the statement's own word: `clip Banner Show` has three words where two are
// wanted, so a name with a space needs quotes.
VoidResult expect_words(const std::vector<std::string>& words, size_t count,
                        std::string_view form) {
  if (words.size() != count)
    return Error{"expected `" + std::string(form) + "`, got " + std::to_string(words.size()) +
                 " word" + (words.size() == 1 ? "" : "s")};
  return {};
}

// Holds what one statement must know about those before it. After an error the clip may be half
// built, and the caller drops it.
class ClipParser {
 public:
  // `words` must not be empty, because its first word picks the statement.
  VoidResult line(const std::vector<std::string>& words) {
    const std::string& kind = words[0];
    // Past this check every statement but `clip` has a clip_ to work on, so the branches below use
    // it without testing.
    if (!clip_ && kind != "clip")
      return Error{"a clip starts with `clip NAME`, got `" + kind + "` first"};
    if (kind == "clip") {
      if (clip_) return Error{"`clip` appears twice; one text holds one clip"};
      if (VoidResult form = expect_words(words, 2, "clip NAME"); !form) return form;
      clip_ = std::make_shared<AnimationClip>(words[1]);
    } else if (kind == "length") {
      if (length_seen_) return Error{"`length` appears twice"};
      if (VoidResult form = expect_words(words, 2, "length SECONDS"); !form) return form;
      const Result<float> length = parse_number(words[1], "the length");
      if (!length) return length.error();
      // set_length_s would only log a negative length; refusing it here makes the parse fail at
      // this line.
      if (*length < 0.0f) return Error{"the length must be 0 s or more"};
      clip_->set_length_s(*length);
      length_seen_ = true;
    } else if (kind == "loop") {
      // The wrap mode itself records that `loop` was seen, since the clip is created with
      // ClipWrap::Once.
      if (clip_->wrap() == ClipWrap::Loop) return Error{"`loop` appears twice"};
      if (VoidResult form = expect_words(words, 1, "loop"); !form) return form;
      clip_->set_wrap(ClipWrap::Loop);
    } else if (kind == "track") {
      // Must run before track_ moves on, or a track without keys would go unnoticed.
      if (VoidResult closed = close_track(); !closed) return closed;
      if (VoidResult form = expect_words(words, 3, "track TARGET PROPERTY"); !form) return form;
      const auto property = property_named(words[2]);
      if (!property)
        return Error{"unknown property \"" + words[2] +
                     "\"; use local_scale, anchored_position, alpha or active"};
      // track() would return the existing track and its keys would mix with the new ones. `.` and
      // "" count as the same target here.
      if (clip_->find_track(words[1], *property))
        return Error{"the track \"" + words[1] + " " + words[2] +
                     "\" appears twice; put all its keys under one `track` line"};
      track_ = &clip_->track(words[1], *property);
      track_line_ = line_number_;
    } else if (kind == "key") {
      if (!track_) return Error{"a `key` needs a `track TARGET PROPERTY` line above it"};
      const size_t n = value_count(track_->property());
      // The statement word and the time come before the values: a local_scale key has 3 + 2 = 5
      // words.
      if (words.size() != n + 2)
        return Error{"a key of this track is `key SECONDS` and " + std::to_string(n) + " value" +
                     (n == 1 ? "" : "s") + ", got " + std::to_string(words.size() - 2)};
      const Result<float> parsed_time = parse_number(words[1], "the key time");
      if (!parsed_time) return parsed_time.error();
      const float time = *parsed_time;
      if (time < 0.0f) return Error{"key times must be 0 s or more"};
      // An equal time is refused too, because AnimationTrack::key would replace the earlier key
      // without a word.
      if (!track_->keys().empty() && time <= track_->keys().back().time_s)
        return Error{"the key at " + words[1] +
                     " s is not after the one before it; keys of a track must be in "
                     "increasing time order"};
      // Components the property does not use stay 0: `key 0.25 1` under an alpha track stores {1,
      // 0, 0}.
      float v[3] = {0.0f, 0.0f, 0.0f};
      for (size_t i = 0; i < n; ++i) {
        const Result<float> value = parse_number(words[2 + i], "a key value");
        if (!value) return value.error();
        v[i] = *value;
      }
      track_->key(time, Vec3{v[0], v[1], v[2]});
    } else {
      return Error{"unknown statement `" + kind + "`; use clip, length, loop, track or key"};
    }
    return {};
  }

  // Checks the track in progress, if there is one. On failure the line number goes back to the
  // `track` line, so the message points there and not at the statement that ended the track.
  VoidResult close_track() {
    if (track_ && track_->keys().empty()) {
      line_number_ = track_line_;
      return Error{"the track has no keys; add `key SECONDS VALUES...` lines under it"};
    }
    return {};
  }

  // Counted from 1 by the caller, which raises it before each line, blank ones included.
  int line_number_ = 0;
  std::shared_ptr<AnimationClip> clip_;

 private:
  // Points into the clip's deque of tracks, so it stays valid while the clip lives. `length` and
  // `loop` leave it alone, and keys may go on after them.
  AnimationTrack* track_ = nullptr;
  int track_line_ = 0;
  // Needed because length_s() also gives a value when no length was set.
  bool length_seen_ = false;
};

}  // namespace

Result<std::shared_ptr<AnimationClip>> parse_animation_clip(std::string_view text,
                                                            std::string_view source) {
  ClipParser parser;
  const auto fail = [&](const Error& error) {
    return error.with_context(std::string(source) + ":" + std::to_string(parser.line_number_) +
                              ": ");
  };
  size_t start = 0;
  // `<=` lets an empty text count as one blank line. Without a further newline, end is text.size()
  // and start becomes one more, which ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    ++parser.line_number_;
    const Result<std::vector<std::string>> words = split_words(text.substr(start, end - start));
    if (!words) return fail(words.error());
    if (!words->empty())
      if (VoidResult read = parser.line(*words); !read) return fail(read.error());
    start = end + 1;
  }
  if (VoidResult closed = parser.close_track(); !closed) return fail(closed.error());
  if (!parser.clip_) {
    parser.line_number_ = 1;
    return fail(Error{"the text holds no clip; start it with `clip NAME`"});
  }
  return std::move(parser.clip_);
}

}  // namespace tiltaim
