#pragma once
// The text form of an animation clip, one statement per line:
//
//   # The banner fades in while its icon pops.
//   clip BannerShow
//   length 0.6
//   track . alpha
//   key 0    0
//   key 0.25 1
//   track Icon local_scale
//   key 0   1 1 1
//   key 0.1 1.2 1.2 1
//   key 0.2 1 1 1
//   track "Close Button" anchored_position
//   key 0   0 -40
//   key 0.3 0 0
//   track Badge active
//   key 0   0
//   key 0.5 1
//
// - `clip NAME` comes first, once. `length SECONDS` (default: the time of the latest key) and
//   `loop` (default: play once and hold the last pose) may follow, once each, anywhere after it.
// - `track TARGET PROPERTY` starts a track: TARGET is `.` for the animator's own object or the
//   name of a descendant; PROPERTY is local_scale, anchored_position, alpha or active. A target
//   and property pair appears once.
// - `key SECONDS VALUES...` adds a key to the track above it: 3 values for local_scale (x y z),
//   2 for anchored_position (x y, pixels), 1 for alpha (0 to 1) and 1 for active (0 or 1). Key
//   times are 0 or more and strictly increasing within a track; every track has a key.
// - Names are one word, or a double-quoted text without quotes inside. Numbers are decimal, with
//   `.` as the decimal mark whatever the locale. `#` starts a comment to the end of the line;
//   blank lines, indentation and a trailing carriage return are ignored.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/ui/animation_clip.h"

namespace tiltaim {

// The clip, or "SOURCE:LINE: what is wrong" for a person to fix. `source` names the text in
// error messages (a file name, or a label for text held in code).
Result<std::shared_ptr<AnimationClip>> parse_animation_clip(std::string_view text,
                                                            std::string_view source = "clip");

}  // namespace tiltaim
