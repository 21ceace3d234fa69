#include "core/lookalike_names.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "core/utf8.h"

namespace tiltaim {
namespace {

enum class Script {
  None,
  Latin,
  Greek,
  Cyrillic,
  Armenian,
  Hebrew,
  Arabic,
  Devanagari,
  Thai,
  Georgian,
  HanKanaHangul
};

struct Block {
  char32_t first, last;
  Script script;
};

// Sorted, not overlapping. Only letters matter: the multiplication and division signs in the
// Latin-1 block count for none.
constexpr Block kBlocks[] = {
    {0x0041, 0x005A, Script::Latin},         {0x0061, 0x007A, Script::Latin},
    {0x00C0, 0x00D6, Script::Latin},         {0x00D8, 0x00F6, Script::Latin},
    {0x00F8, 0x02AF, Script::Latin},  // Latin-1 letters, Extended-A and -B, IPA
    {0x0370, 0x03FF, Script::Greek},         {0x0400, 0x052F, Script::Cyrillic},
    {0x0530, 0x058F, Script::Armenian},      {0x0590, 0x05FF, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},        {0x0750, 0x077F, Script::Arabic},
    {0x0900, 0x097F, Script::Devanagari},    {0x0E00, 0x0E7F, Script::Thai},
    {0x10A0, 0x10FF, Script::Georgian},      {0x1100, 0x11FF, Script::HanKanaHangul},
    {0x1C80, 0x1C8F, Script::Cyrillic},      {0x1C90, 0x1CBF, Script::Georgian},
    {0x1E00, 0x1EFF, Script::Latin},         {0x1F00, 0x1FFF, Script::Greek},
    {0x2C60, 0x2C7F, Script::Latin},         {0x2DE0, 0x2DFF, Script::Cyrillic},
    {0x3040, 0x30FF, Script::HanKanaHangul},  // hiragana, katakana
    {0x3130, 0x318F, Script::HanKanaHangul},  // Hangul compatibility jamo
    {0x3400, 0x4DBF, Script::HanKanaHangul}, {0x4E00, 0x9FFF, Script::HanKanaHangul},
    {0xA640, 0xA69F, Script::Cyrillic},      {0xA720, 0xA7FF, Script::Latin},
    {0xAC00, 0xD7AF, Script::HanKanaHangul},                                   // Hangul syllables
    {0xFF21, 0xFF3A, Script::Latin},         {0xFF41, 0xFF5A, Script::Latin},  // fullwidth
};

// The code points of those blocks that Unicode's Script property (Scripts.txt of Unicode 15.0)
// gives to no one script, Common or Inherited: punctuation (the Arabic comma and semicolon, the
// Greek question mark, the Devanagari danda), the Arabic tatweel, the kana voicing marks and
// prolonged sound mark, combining marks that several scripts use. Sorted.
constexpr Block kShared[] = {
    {0x0374, 0x0374, Script::None}, {0x037E, 0x037E, Script::None}, {0x0385, 0x0385, Script::None},
    {0x0387, 0x0387, Script::None}, {0x0485, 0x0486, Script::None}, {0x0605, 0x0605, Script::None},
    {0x060C, 0x060C, Script::None}, {0x061B, 0x061B, Script::None}, {0x061F, 0x061F, Script::None},
    {0x0640, 0x0640, Script::None}, {0x064B, 0x0655, Script::None}, {0x0670, 0x0670, Script::None},
    {0x06DD, 0x06DD, Script::None}, {0x0951, 0x0954, Script::None}, {0x0964, 0x0965, Script::None},
    {0x0E3F, 0x0E3F, Script::None}, {0x10FB, 0x10FB, Script::None}, {0x3099, 0x309C, Script::None},
    {0x30A0, 0x30A0, Script::None}, {0x30FB, 0x30FC, Script::None}, {0xA720, 0xA721, Script::None},
    {0xA788, 0xA78A, Script::None},
};

const Block* block_of(std::span<const Block> blocks, char32_t cp) {
  const auto after = std::upper_bound(blocks.begin(), blocks.end(), cp,
                                      [](char32_t v, const Block& b) { return v < b.first; });
  if (after == blocks.begin() || cp > std::prev(after)->last) return nullptr;
  return &*std::prev(after);
}

Script script_of(char32_t cp) {
  if (block_of(kShared, cp)) return Script::None;
  const Block* block = block_of(kBlocks, cp);
  return block ? block->script : Script::None;
}

struct LookAlike {
  char32_t from;
  char to;  // the ASCII character it reads as
};

// Sorted by `from`. Letters that look like Latin ones in common fonts, upper and lower case
// kept apart.
constexpr LookAlike kLookAlikes[] = {
    {U'0', 'O'},   {U'1', 'l'},   {U'I', 'l'},   {U'|', 'l'},   {0x0391, 'A'}, {0x0392, 'B'},
    {0x0395, 'E'}, {0x0396, 'Z'},  // Greek capitals
    {0x0397, 'H'}, {0x0399, 'l'}, {0x039A, 'K'}, {0x039C, 'M'}, {0x039D, 'N'}, {0x039F, 'O'},
    {0x03A1, 'P'}, {0x03A4, 'T'}, {0x03A5, 'Y'}, {0x03A7, 'X'}, {0x03B1, 'a'}, {0x03B9, 'i'},
    {0x03BA, 'k'}, {0x03BD, 'v'}, {0x03BF, 'o'},  // Greek small
    {0x03C1, 'p'}, {0x03C5, 'u'}, {0x03C7, 'x'}, {0x03F2, 'c'}, {0x03F3, 'j'}, {0x0405, 'S'},
    {0x0406, 'l'}, {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'},  // Cyrillic capitals
    {0x0415, 'E'}, {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'}, {0x0420, 'P'},
    {0x0421, 'C'}, {0x0422, 'T'}, {0x0423, 'Y'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0435, 'e'},
    {0x043A, 'k'}, {0x043C, 'm'}, {0x043E, 'o'},  // Cyrillic small
    {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'},
    {0x0458, 'j'}, {0x04BB, 'h'}, {0x0501, 'd'}, {0x051B, 'q'}, {0x051D, 'w'},
};

// What `cp` reads as: a fullwidth form as its ASCII character, then a look-alike as the letter
// it looks like.
char32_t skeleton_of(char32_t cp) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
  const auto found = std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), cp,
                                      [](const LookAlike& l, char32_t v) { return l.from < v; });
  return found != std::end(kLookAlikes) && found->from == cp ? static_cast<char32_t>(found->to)
                                                             : cp;
}

}  // namespace

bool mixes_scripts(std::string_view utf8) {
  Script seen = Script::None;
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint step = code_point_at(utf8, i);
    i += step.length;
    if (!step.valid) continue;
    const Script script = script_of(step.value);
    if (script == Script::None || script == seen) continue;
    if (seen == Script::None) {
      seen = script;
      continue;
    }
    // Latin beside Han, kana or Hangul is how Japanese and Korean names are written.
    const bool east_asian_with_latin = (seen == Script::Latin && script == Script::HanKanaHangul) ||
                                       (seen == Script::HanKanaHangul && script == Script::Latin);
    if (!east_asian_with_latin) return true;
  }
  return false;
}

std::string lookalike_skeleton(std::string_view utf8) {
  std::string skeleton;
  skeleton.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint step = code_point_at(utf8, i);
    if (step.valid) {
      append_utf8(skeleton, skeleton_of(step.value));
    } else {
      skeleton += utf8.substr(i, step.length);
    }
    i += step.length;
  }
  return skeleton;
}

bool look_alike(std::string_view a, std::string_view b) {
  return a != b && lookalike_skeleton(a) == lookalike_skeleton(b);
}

}  // namespace tiltaim
