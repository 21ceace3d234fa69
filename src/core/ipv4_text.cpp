/*
 * Reads the text in one pass with a single cursor, taking a dot before each part but the first,
 * and gives up at the first mismatch.
 */
#include "core/ipv4_text.h"

namespace tiltaim {

std::optional<std::array<std::uint8_t, 4>> parse_dotted_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  size_t at = 0;
  for (size_t part = 0; part < bytes.size(); ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const size_t start = at;
    int value = 0;
    // Three digits at most keep `value` within 999; in "1921.0.0.1" the fourth digit then fails
    // the dot check.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
      value = value * 10 + (text[at++] - '0');
    const size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
    bytes[part] = static_cast<std::uint8_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return bytes;
}

}  // namespace tiltaim
