#pragma once
// UTF-8 text <-> UTF-16 little-endian bytes (two bytes per code unit, no byte-order mark, no
// terminator): the form in which discovery announcements carry the device name. Both directions
// accept any input and never fail; whatever cannot be converted becomes U+FFFD.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiltaim {

// Invalid UTF-8 (stray continuation bytes, overlong forms, encoded surrogates, values past
// U+10FFFF, a sequence cut short) gives one U+FFFD per maximal invalid part.
std::vector<std::uint8_t> encode_utf16le(std::string_view utf8);

// The text of (byte count / 2) code units, as UTF-8. An unpaired surrogate becomes U+FFFD; a
// trailing odd byte (not a whole code unit) is shown as one more U+FFFD rather than dropped, so
// a damaged name still looks damaged. NUL code units are kept as they are.
std::string decode_utf16le(std::span<const std::uint8_t> bytes);

}  // namespace tiltaim
