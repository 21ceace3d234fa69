/*
 * Checks the conversion between UTF-8 and little-endian UTF-16 in both directions. Valid text must
 * give exact bytes and come back unchanged, while damaged input on either side must turn into
 * U+FFFD without losing the good characters around it. The bad UTF-8 cases go through the encoder
 * and then the decoder, so they rely on the round trip tested first.
 */
#include "core/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct RoundTrip {
  const char* what;
  std::string utf8;
  // Low byte of each unit first. U+1F3AF less 0x10000 is 0xF3AF, which splits into D83C and DFAF,
  // stored as 3C D8 AF DF.
  Bytes utf16le;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label instead of its
// raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.what;
}

class Utf16RoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(Utf16RoundTrip, EncodesAndDecodesExactly) {
  const auto& c = GetParam();
  EXPECT_EQ(encode_utf16le(c.utf8), c.utf16le);
  EXPECT_EQ(decode_utf16le(c.utf16le), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf16RoundTrip,
    testing::Values(RoundTrip{"empty", "", {}},
                    RoundTrip{"ascii", "PC-1", {'P', 0, 'C', 0, '-', 0, '1', 0}},
                    RoundTrip{"two-byte utf8", "\xC3\xA9", {0xE9, 0x00}},        // é
                    RoundTrip{"three-byte utf8", "\xE6\xA1\x8C", {0x4C, 0x68}},  // 桌
                    RoundTrip{"last BMP unit", "\xEF\xBF\xBF", {0xFF, 0xFF}},    // U+FFFF
                    RoundTrip{"surrogate pair", "\xF0\x9F\x8E\xAF", {0x3C, 0xD8, 0xAF, 0xDF}},
                    RoundTrip{"highest code point", "\xF4\x8F\xBF\xBF", {0xFF, 0xDB, 0xFF, 0xDF}},
                    RoundTrip{"embedded NUL", std::string("a\0b", 3), {'a', 0, 0, 0, 'b', 0}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores here, so "two-byte utf8" becomes
      // two_byte_utf8. Labels must stay distinct after this change.
      std::string name = info.param.what;
      for (auto& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD as UTF-8

struct Damaged {
  const char* what;
  Bytes utf16le;
  std::string shown;
};

// A broken surrogate costs one replacement and the unit after it is read afresh, so a following B
// or valid pair survives. A leftover odd byte adds one of its own.
TEST(Utf16Decode, DamagedNamesDecodeWithReplacementsAndNeverCrash) {
  const std::vector<Damaged> cases = {
      {"one odd byte", {'A'}, kReplacement},
      {"odd length keeps the whole units", {'A', 0, 'B', 0, 'C'}, "AB" + kReplacement},
      {"lone high surrogate at the end", {'A', 0, 0x3C, 0xD8}, "A" + kReplacement},
      {"lone high surrogate then text", {0x3C, 0xD8, 'B', 0}, kReplacement + "B"},
      {"lone low surrogate", {0xAF, 0xDF, 'B', 0}, kReplacement + "B"},
      {"two high surrogates then a pair",
       {0x3C, 0xD8, 0x3C, 0xD8, 0xAF, 0xDF},
       kReplacement + "\xF0\x9F\x8E\xAF"},
      {"high surrogate cut by the odd byte", {0x3C, 0xD8, 0xAF}, kReplacement + kReplacement},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf16le(c.utf16le), c.shown) << c.what;
}

struct BadUtf8 {
  const char* what;
  std::string utf8;
  std::string decoded_back;
};

// Bytes that could begin a valid character share one replacement when cut short, as E6 A1 does
// before z. In E0 80 AF the second byte can never follow E0, so each byte is replaced separately.
TEST(Utf16Encode, InvalidUtf8BecomesReplacementCharacters) {
  const std::string r = kReplacement;
  const std::vector<BadUtf8> cases = {
      {"stray continuation byte", "a\x80z", "a" + r + "z"},
      {"overlong slash", "\xC0\xAF", r + r},
      {"overlong three-byte", "\xE0\x80\xAF", r + r + r},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"lead byte F5", "\xF5\x80", r + r},
      {"sequence cut by ASCII", "\xE6\xA1z", r + "z"},
      {"sequence cut by the end", "ok\xF0\x9F\x8E", "ok" + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf16le(encode_utf16le(c.utf8)), c.decoded_back) << c.what;
  }
}

}  // namespace
}  // namespace tiltaim
