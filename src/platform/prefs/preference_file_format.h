#pragma once
// The text form of a preference file, meant to be read (and, carefully, edited) by people:
//
//   # tiltaim preferences 1
//   float "screenSize" 0.5
//   int "Leaderboard0" 1200
//   text "lastName" "Ann \"the aim\" O'Neil\n"
//
// The first line is the header; then one entry per line, `KIND KEY VALUE`, sorted by key. Keys
// and texts are always quoted. Inside quotes \\ \" \n \r \t and \xHH (two hex digits) are
// escapes; the writer uses \xHH for every other byte below 0x20 and for 0x7f; every other byte
// stands for itself, UTF-8 or not. Floats are written in the shortest form that reads back to
// the same float, independent of the C locale. After the header, blank lines and lines that
// start with '#' are ignored, a trailing '\r' (a file saved on Windows) is tolerated, and a
// later entry for the same key replaces an earlier one.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/prefs/preference_table.h"

namespace tiltaim {

inline constexpr std::string_view preferences_header = "# tiltaim preferences 1";

std::string format_preferences(const PreferenceTable& table);

// The whole table, or "line N: what is wrong there" (N from 1); a bad file gives no values.
Result<PreferenceTable> parse_preferences(std::string_view text);

}  // namespace tiltaim
