#pragma once
// Animation clips: keyframed tracks that each drive one property of the animator's own object or
// of a named descendant. Values between two keys are interpolated linearly; active flags step
// (they take the value of the last key at or before the time). Before the first key a track holds
// the first key's value, after the last key the last one's.
//
// Animated properties and the key components they use:
//   LocalScale        x, y, z   the object's local scale
//   AnchoredPosition  x, y      its RectTransform's anchored position, pixels
//   ColourAlpha       x         the alpha of its first Graphic (Image or Text), 0 to 1
//   Active            x         its active flag: on when x >= 0.5
// A track whose target, RectTransform or Graphic is missing does nothing.
//
// Clips are built in code or read from text (animation_clip_format.h). Once handed to a
// controller a clip is shared and must not change.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vector.h"

namespace tiltaim {

enum class AnimatedProperty { LocalScale, AnchoredPosition, ColourAlpha, Active };
// Once: the clip plays to its end and holds its last pose. Loop: it starts over at its end.
enum class ClipWrap { Once, Loop };

struct Keyframe {
  float time_s = 0.0f;  // seconds from the clip's start
  Vec3 value;           // components as listed above; unused ones are 0
};

class AnimationTrack {
 public:
  // `target`: "" or "." for the animator's own object (stored as ""), otherwise the name of a
  // descendant (the first one found depth-first in child order, active or not).
  AnimationTrack(std::string target, AnimatedProperty property);

  // "" for the animator's own object, otherwise a descendant's name.
  const std::string& target() const { return target_; }
  AnimatedProperty property() const { return property_; }
  // In increasing time order.
  const std::vector<Keyframe>& keys() const { return keys_; }
  float end_time_s() const { return keys_.empty() ? 0.0f : keys_.back().time_s; }

  // Adds a key, kept in time order; a key at the time of an existing one replaces it. A negative
  // or non-finite time, or a non-finite value, is refused with an error line.
  AnimationTrack& key(float time_s, float value) { return key(time_s, Vec3{value, 0.0f, 0.0f}); }
  AnimationTrack& key(float time_s, Vec2 value) { return key(time_s, Vec3{value.x, value.y, 0}); }
  AnimationTrack& key(float time_s, Vec3 value);

  // The value at `time_s` seconds; zero for a track without keys.
  Vec3 sample(float time_s) const;

 private:
  std::string target_;
  AnimatedProperty property_;
  std::vector<Keyframe> keys_;
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name, ClipWrap wrap = ClipWrap::Once)
      : name_(std::move(name)), wrap_(wrap) {}

  const std::string& name() const { return name_; }
  ClipWrap wrap() const { return wrap_; }
  void set_wrap(ClipWrap wrap) { wrap_ = wrap; }

  // The track of that target ("" or "." for the animator's own object) and property, made empty
  // the first time it is asked for.
  // NOTE: the reference stays valid as more tracks are added (they are kept in a deque).
  AnimationTrack& track(std::string target, AnimatedProperty property);
  const std::deque<AnimationTrack>& tracks() const { return tracks_; }
  // The track of that target ("" or "." for the animator's own object) and property, or nullptr.
  const AnimationTrack* find_track(std::string_view target, AnimatedProperty property) const;

  // Seconds: the length set, or else the time of the latest key of any track (0 without keys).
  float length_s() const;
  // A negative or non-finite length is refused with an error line.
  void set_length_s(float length_s);

  // The time inside the clip after a state has played it for `played_s` seconds: wrapped for a
  // looping clip, held at the end for one that plays once.
  float clip_time_s(float played_s) const;

 private:
  std::string name_;
  ClipWrap wrap_;
  std::deque<AnimationTrack> tracks_;
  std::optional<float> length_s_;
};

}  // namespace tiltaim
