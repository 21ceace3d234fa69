#pragma once
// Names that other devices choose (a desktop's announced name, a phone's name in its pairing
// request) made safe to show to a person: control characters, which could fake a second line
// or hide text, and the bidirectional embedding, override and isolate controls, which could
// make one name read as another, are dropped.

#include <string>
#include <string_view>

namespace tiltaim {

// `utf8` without C0 controls, DEL, C1 controls, U+2028 and U+2029 (line and paragraph
// separators), and every bidirectional control: U+202A..U+202E, U+2066..U+2069 and the three
// marks U+200E, U+200F and U+061C. Everything else, including U+FFFD left by a damaged encoding,
// stays as it is.
std::string shown_text(std::string_view utf8);

}  // namespace tiltaim
