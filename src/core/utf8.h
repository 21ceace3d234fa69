#pragma once
// Walking UTF-8 text one code point at a time, for code that judges characters (what a name
// shows, which scripts it uses) rather than converting them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tiltaim {

struct CodePoint {
  char32_t value = 0;      // when valid
  std::size_t length = 1;  // bytes it takes, at least 1
  bool valid = false;      // well-formed (no overlong form, surrogate, value past U+10FFFF)
};

// The code point that starts at byte `at` of `utf8` (at < utf8.size()). An invalid byte, or a
// sequence cut short or malformed, is one invalid step of one byte.
CodePoint code_point_at(std::string_view utf8, std::size_t at);

void append_utf8(std::string& out, char32_t value);

}  // namespace tiltaim
