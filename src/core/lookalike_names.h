#pragma once
// Telling names apart that a person would read as the same: a name that mixes scripts (a
// Cyrillic "м" among Latin letters) and a name that looks like another one (Cyrillic "а" for
// Latin "a", "0" for "O").
//
// This is deliberately small, not Unicode's full confusables data (UTS #39):
// - scripts are told by block ranges: Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic,
//   Devanagari, Thai, Georgian and the Han/kana/Hangul group; code points outside them (digits,
//   punctuation, symbols, emoji, combining marks, other scripts) count for none. Japanese and
//   Korean mix Han with kana or Hangul, and Latin goes with that group too, so those do not
//   count as mixing;
// - the look-alikes are the common Cyrillic and Greek letters that look like Latin ones, the
//   fullwidth forms of ASCII, and 0/O and 1/I/l/|. Case is kept ("VM" does not look like
//   "vm").
// Names are compared after shown_text (core/shown_text.h), so invisible code points never
// make a difference.

#include <string>
#include <string_view>

namespace tiltaim {

// Whether the letters of `utf8` come from more than one script (see above).
bool mixes_scripts(std::string_view utf8);

// `utf8` with each look-alike replaced by the letter it looks like: two names with the same
// skeleton read alike.
std::string lookalike_skeleton(std::string_view utf8);

// Whether `a` and `b` differ but read alike.
bool look_alike(std::string_view a, std::string_view b);

}  // namespace tiltaim
