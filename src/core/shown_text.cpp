#include "core/shown_text.h"

#include <algorithm>
#include <iterator>

#include "core/utf8.h"

namespace tiltaim {
namespace {

struct Range {
  char32_t first, last;
};

// Default_Ignorable_Code_Point, as DerivedCoreProperties.txt of Unicode 15.0 lists it (the
// unassigned code points of the ranges included, as the property includes them). Sorted.
constexpr Range kDefaultIgnorable[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian free variation selectors and vowel separator
    {0x200B, 0x200F},    // zero width space, non-joiner, joiner; left-to-right, right-to-left marks
    {0x202A, 0x202E},    // bidirectional embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, isolates, deprecated format controls
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors 1-16
    {0xFEFF, 0xFEFF},    // zero width no-break space (byte-order mark)
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},    // unassigned
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol format controls
    {0xE0000, 0xE0FFF},  // tags, variation selectors 17-256 and the unassigned around them
};

}  // namespace

bool hidden_code_point(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;
  if (cp == 0x2028 || cp == 0x2029) return true;
  const auto after = std::upper_bound(std::begin(kDefaultIgnorable), std::end(kDefaultIgnorable),
                                      cp, [](char32_t v, const Range& r) { return v < r.first; });
  return after != std::begin(kDefaultIgnorable) && cp <= std::prev(after)->last;
}

std::string shown_text(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint step = code_point_at(utf8, i);
    if (!step.valid || !hidden_code_point(step.value)) shown += utf8.substr(i, step.length);
    i += step.length;
  }
  return shown;
}

}  // namespace tiltaim
