#include "core/shown_text.h"

#include <algorithm>

namespace tiltaim {
namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for anything unexpected).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool is_hidden(std::string_view sequence) {
  const auto b0 = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return b0 < 0x20 || b0 == 0x7F;
  const auto b1 = static_cast<unsigned char>(sequence[1]);
  // C1 controls U+0080..U+009F: C2 80..9F. The Arabic letter mark U+061C: D8 9C.
  if (sequence.size() == 2)
    return (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) || (b0 == 0xD8 && b1 == 0x9C);
  if (sequence.size() != 3) return false;
  const auto b2 = static_cast<unsigned char>(sequence[2]);
  if (b0 != 0xE2) return false;
  // U+200E, U+200F (the left-to-right and right-to-left marks): E2 80 8E..8F.
  // U+2028..U+202E: E2 80 A8..AE. U+2066..U+2069: E2 81 A6..A9.
  if (b1 == 0x80) return (b2 >= 0x8E && b2 <= 0x8F) || (b2 >= 0xA8 && b2 <= 0xAE);
  if (b1 == 0x81) return b2 >= 0xA6 && b2 <= 0xA9;
  return false;
}

}  // namespace

std::string shown_text(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n =
        std::min(sequence_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view sequence = utf8.substr(i, n);
    if (!is_hidden(sequence)) shown += sequence;
    i += n;
  }
  return shown;
}

}  // namespace tiltaim
