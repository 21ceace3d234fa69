#pragma once
// Names that other devices choose (a desktop's announced name, a phone's name in its pairing
// request) made safe to show to a person: control characters, which could fake a second line
// or hide text, and every code point that is invisible by default (zero-width spaces and
// joiners, the byte-order mark, the word joiner, the bidirectional controls, variation
// selectors, tags), which could make one name read as another, are dropped.

#include <string>
#include <string_view>

namespace tiltaim {

// `utf8` without C0 controls, DEL, C1 controls, U+2028 and U+2029 (line and paragraph
// separators), and every code point with Unicode's Default_Ignorable_Code_Point property
// (among them U+200B..U+200F, U+202A..U+202E, U+2060..U+206F, U+FEFF and U+061C). Everything
// else, including U+FFFD and bytes that are not well-formed UTF-8, stays as it is.
std::string shown_text(std::string_view utf8);

// Whether `code_point` is dropped by shown_text.
bool hidden_code_point(char32_t code_point);

}  // namespace tiltaim
