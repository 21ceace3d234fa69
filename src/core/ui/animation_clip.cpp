/*
 * Keeps keyframes in time order, interpolates between them and turns played time into a time
 * inside the clip. AnimationTrack::key keeps key times sorted and distinct, and sample relies on
 * both for its search and its division. A clip looks tracks up by target and property through
 * find_track, which track also uses, so no pair gets a second track. Refused input is logged and
 * leaves the track or clip as it was.
 */
#include "core/ui/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace tiltaim {
namespace {

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

AnimationTrack::AnimationTrack(std::string target, AnimatedProperty property)
    : property_(property) {
  if (target != ".") target_ = std::move(target);
}

AnimationTrack& AnimationTrack::key(float time_s, Vec3 value) {
  if (!std::isfinite(time_s) || time_s < 0.0f || !finite(value)) {
    log_error("animation track \"" + target_ +
              "\": a key needs a finite time of 0 s or more and finite values; key ignored");
    return *this;
  }
  // The first key at or after the time, so one position serves both for replacing a key at an
  // equal time and for inserting in order.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time_s,
                             [](const Keyframe& k, float t) { return k.time_s < t; });
  if (it != keys_.end() && it->time_s == time_s)
    it->value = value;
  else
    keys_.insert(it, Keyframe{time_s, value});
  return *this;
}

Vec3 AnimationTrack::sample(float time_s) const {
  if (keys_.empty()) return {};
  if (time_s <= keys_.front().time_s) return keys_.front().value;
  if (time_s >= keys_.back().time_s) return keys_.back().value;
  // The first key after `time_s`; there is one before it too, since we are strictly inside.
  auto after = std::upper_bound(keys_.begin(), keys_.end(), time_s,
                                [](float t, const Keyframe& k) { return t < k.time_s; });
  const Keyframe& b = *after;
  const Keyframe& a = *(after - 1);
  if (property_ == AnimatedProperty::Active) return a.value;
  // Distinct key times keep the divisor above 0. With keys 0 at 1 s and 10 at 3 s, sampling at 1.5
  // s gives f = 0.25 and the value 2.5.
  const float f = (time_s - a.time_s) / (b.time_s - a.time_s);
  return a.value + (b.value - a.value) * f;
}

const AnimationTrack* AnimationClip::find_track(std::string_view target,
                                                AnimatedProperty property) const {
  if (target == ".") target = {};
  for (const AnimationTrack& t : tracks_)
    if (t.target() == target && t.property() == property) return &t;
  return nullptr;
}

AnimationTrack& AnimationClip::track(std::string target, AnimatedProperty property) {
  // The track found is one of this clip's own, which are not const here.
  if (const AnimationTrack* found = find_track(target, property))
    return const_cast<AnimationTrack&>(*found);
  return tracks_.emplace_back(std::move(target), property);
}

float AnimationClip::length_s() const {
  // A set length wins even when it is shorter than the last key's time.
  if (length_s_) return *length_s_;
  float end = 0.0f;
  for (const AnimationTrack& t : tracks_) end = std::max(end, t.end_time_s());
  return end;
}

void AnimationClip::set_length_s(float length_s) {
  if (!std::isfinite(length_s) || length_s < 0.0f) {
    log_error("animation clip \"" + name_ +
              "\": the length must be a finite number of seconds, 0 or more; length ignored");
    return;
  }
  length_s_ = length_s;
}

float AnimationClip::clip_time_s(float played_s) const {
  const float length = length_s();
  // Needed before fmod, which gives NaN for a length of 0.
  if (length <= 0.0f) return 0.0f;
  // A loop wraps exactly at its end: with a length of 2 s, 5 s played gives 1 s and 2 s played
  // gives 0 s.
  if (wrap_ == ClipWrap::Loop) return std::fmod(std::max(played_s, 0.0f), length);
  return std::clamp(played_s, 0.0f, length);
}

}  // namespace tiltaim
