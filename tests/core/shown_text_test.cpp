// What a name from another device shows: controls and every default-ignorable code point go,
// the characters beside each range stay.

#include "core/shown_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/utf8.h"

namespace tiltaim {
namespace {

std::string hex(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string utf8(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

TEST(ShownText, InvisibleCodePointsGoSoALookAlikeReadsAsWhatItIs) {
  // Each makes "vm" look like "vm" while being another name.
  for (const char32_t invisible :
       {U'\u200B', U'\uFEFF', U'\u2060', U'\u200D', U'\u00AD', U'\u034F', U'\u2064', U'\u180E',
        U'\uFE0F', U'\u3164', U'\U000E0041', U'\U000E0100', U'\U0001BCA0'})
    EXPECT_EQ(shown_text(std::string("v").append(utf8(invisible)).append("m")), "vm")
        << hex(invisible);
}

TEST(ShownText, EveryRangeEndsWhereTheTableSays) {
  // The first and last code point of each Default_Ignorable_Code_Point range (Unicode 15.0)
  // go; the one before and after stays unless it is hidden for another reason.
  const struct {
    char32_t first, last;
  } ranges[] = {{0x00AD, 0x00AD},  {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
                {0x17B4, 0x17B5},  {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
                {0x2060, 0x206F},  {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
                {0xFFA0, 0xFFA0},  {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
                {0xE0000, 0xE0FFF}};
  // U+2028 and U+2029, just before U+202A, are hidden as separators, not as ignorables.
  const auto separator = [](char32_t cp) { return cp == 0x2028 || cp == 0x2029; };
  for (const auto& r : ranges) {
    EXPECT_TRUE(hidden_code_point(r.first)) << hex(r.first);
    EXPECT_TRUE(hidden_code_point(r.last)) << hex(r.last);
    if (!separator(r.first - 1)) {
      EXPECT_FALSE(hidden_code_point(r.first - 1)) << hex(r.first - 1);
    }
    EXPECT_FALSE(hidden_code_point(r.last + 1)) << hex(r.last + 1);
  }
}

TEST(ShownText, ControlsAndSeparatorsGoAndDamagedTextStays) {
  EXPECT_EQ(shown_text("a\tb\nc\x7F"
                       "d"),
            "abcd");
  EXPECT_EQ(shown_text("a\xC2\x85"
                       "b"),
            "ab")
      << "C1 control U+0085";
  EXPECT_EQ(shown_text("a\xE2\x80\xA8"
                       "b\xE2\x80\xA9"
                       "c"),
            "abc");
  // Kept: a narrow no-break space, U+FFFD, and bytes that are not UTF-8.
  EXPECT_EQ(shown_text("a\xE2\x80\xAF"
                       "b"),
            "a\xE2\x80\xAF"
            "b");
  EXPECT_EQ(shown_text("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
  EXPECT_EQ(shown_text("a\xFF\xE2\x80"
                       "b"),
            "a\xFF\xE2\x80"
            "b");
}

}  // namespace
}  // namespace tiltaim
