/*
 * Checks reading and writing floating-point numbers as text, for the functions in
 * float_chars_fallback and for float_from_chars. One table of inputs drives both readers through
 * the same checker, so a difference between them shows up as a failure naming the reader and the
 * text. Infinity, NaN and writing are tested on the fallback alone. The writing test closes the
 * loop by reading each written float back with the fallback's own reader and comparing the bits.
 */
#include "core/float_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tiltaim {
namespace {

struct ReadCase {
  const char* text;
  // Also counted for out-of-range numbers: "1e400" is a well-formed number, so all 5 characters
  // are consumed although no double can hold it.
  std::size_t consumed;  // 0: nothing readable
  std::errc error;
  double value;  // when error is none
};

// What from_chars reads in its general format, which both the standard one (where there is
// one) and the stand-in must agree on.
const ReadCase kReads[] = {
    {"0.05", 4, std::errc(), 0.05},
    {"-1e-3", 5, std::errc(), -1e-3},
    {"12", 2, std::errc(), 12.0},
    {".5", 2, std::errc(), 0.5},
    {"5.", 2, std::errc(), 5.0},
    {"1e", 1, std::errc(), 1.0},
    {"1e+", 1, std::errc(), 1.0},
    {"2E2x", 3, std::errc(), 200.0},
    {"3 ", 1, std::errc(), 3.0},
    {"+2", 0, std::errc::invalid_argument, 0},
    {" 2", 0, std::errc::invalid_argument, 0},
    {"0x10", 1, std::errc(), 0.0},
    {".", 0, std::errc::invalid_argument, 0},
    {"-", 0, std::errc::invalid_argument, 0},
    {"", 0, std::errc::invalid_argument, 0},
    {"abc", 0, std::errc::invalid_argument, 0},
    {"1e400", 5, std::errc::result_out_of_range, 0},
    {"1e-400", 6, std::errc::result_out_of_range, 0},
};

// Read is any callable taking first, last and a double to fill, and returning a result with ptr
// and ec. The lambdas passed in pick the double overload, as an overloaded name cannot be deduced
// as a template argument.
template <class Read>
void check_reads(Read read, const char* which) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(std::string(which) + " reading \"" + c.text + "\"");
    // A value no row expects, so a reader that writes to it on invalid input, even a zero, is
    // caught.
    double value = -99.0;
    const char* end = c.text + std::strlen(c.text);
    const auto r = read(c.text, end, value);
    EXPECT_EQ(r.ec, c.error);
    if (c.error == std::errc::invalid_argument) {
      EXPECT_EQ(r.ptr, c.text);
      EXPECT_EQ(value, -99.0) << "a failed read leaves the value alone";
    } else {
      EXPECT_EQ(static_cast<std::size_t>(r.ptr - c.text), c.consumed);
    }
    // For out-of-range rows the value is left unchecked; the 0 in the table is only a filler
    // there.
    if (c.error == std::errc()) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(FloatChars, TheStandInReadsWhatFromCharsReads) {
  check_reads([](const char* f, const char* l,
                 double& v) { return float_chars_fallback::from_chars(f, l, v); },
              "stand-in");
  check_reads([](const char* f, const char* l, double& v) { return float_from_chars(f, l, v); },
              "float_from_chars");
}

TEST(FloatChars, InfinityAndNanInAnyCaseButNotPartWords) {
  for (std::string_view text : {"inf", "-INF", "Infinity", "-infinity"}) {
    double value = 0;
    const auto r = float_chars_fallback::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    EXPECT_TRUE(std::isinf(value)) << text;
  }
  double value = 0;
  const std::string_view nan = "NaN";
  float_chars_fallback::from_chars(nan.data(), nan.data() + nan.size(), value);
  EXPECT_TRUE(std::isnan(value));
  // The longer word needs all eight letters. With seven, only the first three count, as with
  // "1e+", where the unfinished exponent is left unread.
  const std::string_view partial = "infinit";
  const auto r =
      float_chars_fallback::from_chars(partial.data(), partial.data() + partial.size(), value);
  EXPECT_EQ(r.ptr - partial.data(), 3) << "\"infinit\" reads as \"inf\" and stops";
}

TEST(FloatChars, WrittenFloatsReadBackBitForBitInFewDigits) {
  const float max = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Covers both zeros, the largest and smallest positive floats, and 1/3, which has no exact
  // decimal form.
  const std::vector<float> values = {
      0.0f,  -0.0f, 1.0f, 0.1f,        -2.5f,      1e-7f,
      3e38f, max,   tiny, 1.0f / 3.0f, 123456.79f, std::numeric_limits<float>::infinity()};
  for (const float value : values) {
    char buffer[64];
    const auto w = float_chars_fallback::to_chars(buffer, buffer + sizeof buffer, value);
    ASSERT_EQ(w.ec, std::errc());
    // The length comes from w.ptr, since to_chars writes no terminating null.
    const std::string text(buffer, w.ptr);
    float back = 0;
    const auto r = float_chars_fallback::from_chars(buffer, w.ptr, back);
    EXPECT_EQ(r.ptr, w.ptr) << text;
    // Compares bytes because 0.0f == -0.0f is true, and a lost minus sign would pass an ordinary
    // comparison.
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    // Nine significant digits are enough for any float, so the longest scientific form is a sign,
    // nine digits, a point and an exponent such as e-38: 1 + 9 + 1 + 4 = 15.
    EXPECT_LE(text.size(), 15u) << text;
  }
  char buffer[64];
  const auto w = float_chars_fallback::to_chars(buffer, buffer + sizeof buffer, 0.1f);
  EXPECT_EQ(std::string(buffer, w.ptr), "0.1") << "the fewest digits, not nine";
  // Two characters cannot hold 0.25, so the writer has to report the lack of room through ec.
  const auto small = float_chars_fallback::to_chars(buffer, buffer + 2, 0.25f);
  EXPECT_EQ(small.ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace tiltaim
