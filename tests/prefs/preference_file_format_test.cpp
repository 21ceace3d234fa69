/*
 * Checks the text form of a preference table in both directions: the exact lines written, the
 * input accepted and the input refused. The round-trip tests fill a table, pass it through
 * format_preferences and parse_preferences by way of reparse, and compare what comes back.
 * Refusals are driven by a table of BadFile entries, run one by one through a single parameterised
 * test that checks the reported line and a piece of the message. The constants header and good
 * supply the valid start for most of those entries.
 */
#include "platform/prefs/preference_file_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tiltaim {
namespace {

using namespace std::string_literals;

// A parse failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The empty table returned then lets the caller go on and fail its own checks instead of
// dereferencing a result that holds nothing.
PreferenceTable reparse(const PreferenceTable& table) {
  Result<PreferenceTable> parsed = parse_preferences(format_preferences(table));
  EXPECT_TRUE(parsed) << parsed.message();
  return parsed ? std::move(*parsed) : PreferenceTable();
}

TEST(PreferenceFileFormat, WritesOneReadableLinePerKeySortedByKey) {
  PreferenceTable table;
  table.set("screenSize", 0.5f);
  table.set("Leaderboard0", 1200);
  table.set("lastName", "Ann \"the aim\"\n"s);
  // Keys are ordered by byte value, so "Leaderboard0" comes before "lastName" because capital L
  // sorts below small l. An order that ignored case would swap those two lines.
  EXPECT_EQ(format_preferences(table),
            "# tiltaim preferences 1\n"
            "int \"Leaderboard0\" 1200\n"
            "text \"lastName\" \"Ann \\\"the aim\\\"\\n\"\n"
            "float \"screenSize\" 0.5\n");
}

TEST(PreferenceFileFormat, AwkwardTextsRoundTrip) {
  // The s suffix on the NUL text keeps the bytes after the NUL, which a plain literal would lose
  // on conversion. The text starting with a backslash and x41 must have its backslash escaped when
  // written, or it would be read back as "A". The last two look like a comment and an entry, and
  // must stay plain data inside their quotes.
  const std::vector<std::string> texts = {
      "",
      "plain",
      "with spaces  and\ttabs",
      "quote \" backslash \\ end\\",
      "\\\"",
      "lines\nand\r\nreturns",
      "\\x41 is not an escape once written",
      "control \x01\x1f\x7f bytes",
      "nul \0 inside"s,
      "UTF-8: d\xc3\xa9j\xc3\xa0 \xe2\x86\x92",
      "not UTF-8: \xff\xfe\xc3",
      "# not a comment",
      "int \"x\" 1",
  };
  PreferenceTable table;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Each text serves as a key and, under a numbered key, as a value, so both quoted places on a
    // line are tried. The 13 texts give 26 entries, and the size check below notices if two keys
    // merge.
    table.set(texts[i], texts[i]);
    table.set(std::to_string(i) + " value", texts[i]);
  }
  const PreferenceTable back = reparse(table);
  ASSERT_EQ(back.size(), table.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The default "<missing>" is not one of the texts, so a lost entry cannot pass for the empty
    // text.
    EXPECT_EQ(back.get_string(texts[i], "<missing>"), texts[i]) << "key " << i;
    EXPECT_EQ(back.get_string(std::to_string(i) + " value", "<missing>"), texts[i]) << i;
  }
}

TEST(PreferenceFileFormat, EscapedFileHasOnlyPrintableBytesBesideNewlines) {
  PreferenceTable table;
  table.set("k\n\x01", "v\r\t\x7f"s);
  for (const char c : format_preferences(table)) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 comparison, so
    // the byte is made unsigned first.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7f)) << int(byte);
  }
}

TEST(PreferenceFileFormat, NumbersRoundTripExactly) {
  using limits = std::numeric_limits<float>;
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     1.0f / 3.0f,
                                     47.5f,
                                     -123456.789f,
                                     limits::min(),
                                     limits::max(),
                                     limits::lowest(),
                                     limits::denorm_min(),
                                     limits::epsilon(),
                                     limits::infinity(),
                                     -limits::infinity(),
                                     1e-30f};
  const std::vector<int> ints = {
      0, 1, -1, 1000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  PreferenceTable table;
  for (std::size_t i = 0; i < floats.size(); ++i)
    table.set(std::to_string(i) + " float", floats[i]);
  for (std::size_t i = 0; i < ints.size(); ++i) table.set(std::to_string(i) + " int", ints[i]);
  // NaN is kept out of the list because its exact bits are not compared; it only has to come back
  // as some NaN.
  table.set("nan", limits::quiet_NaN());

  const PreferenceTable back = reparse(table);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float got = back.get_float(std::to_string(i) + " float", 12345.0f);
    // Comparing bits tells 0.0f from -0.0f, which == treats as equal: their patterns are
    // 0x00000000 and 0x80000000.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i]))
        << floats[i] << " came back as " << got;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) {
    EXPECT_EQ(back.get_int(std::to_string(i) + " int", 12345), ints[i]);
  }
  EXPECT_TRUE(std::isnan(back.get_float("nan", 0.0f)));
}

TEST(PreferenceFileFormat, ToleratesWhatAPersonEditingTheFileMightLeave) {
  // Covers mixed line ends, blank lines and lines of spaces, comments, tabs or several spaces
  // between fields, spaces after a value, a raw tab inside quotes and a missing last newline.
  const std::string text =
      "# tiltaim preferences 1\r\n"
      "\n"
      "# my comment\n"
      "int\t\"a\"   1   \r\n"
      "   \n"
      "int \"a\" 2\n"
      "text \"t\" \"raw\ttab\"\n"
      "float \"f\" 1e-3";  // no final newline
  const Result<PreferenceTable> parsed = parse_preferences(text);
  ASSERT_TRUE(parsed) << parsed.message();
  // There are four entry lines but three keys, as "a" is given twice.
  EXPECT_EQ(parsed->size(), 3u);
  EXPECT_EQ(parsed->get_int("a", 0), 2);  // the later line wins
  EXPECT_EQ(parsed->get_string("t", ""), "raw\ttab");
  EXPECT_EQ(parsed->get_float("f", 0.0f), 0.001f);
}

// One refused input. The line number counts from 1, and name also becomes part of the test's name,
// so it must be unique and made of letters and digits.
struct BadFile {
  const char* name;
  std::string text;
  int line;
  const char* what_contains;
};

// GoogleTest finds this function by the parameter's type and uses it when it prints a case, which
// then shows as its short name and not as a dump of the struct.
void PrintTo(const BadFile& c, std::ostream* out) {
  *out << c.name;
}

class PreferenceFileFormatErrors : public testing::TestWithParam<BadFile> {};

TEST_P(PreferenceFileFormatErrors, NamesTheLineAndTheProblem) {
  const BadFile& bad = GetParam();
  const Result<PreferenceTable> parsed = parse_preferences(bad.text);
  ASSERT_FALSE(parsed) << "a bad file gives no values at all";
  EXPECT_EQ(parsed.message().rfind("line " + std::to_string(bad.line) + ": ", 0), 0u)
      << parsed.message();
  EXPECT_NE(parsed.message().find(bad.what_contains), std::string::npos) << parsed.message();
}

// Must stay above good, which is built from it: objects in one source file are initialised in the
// order they are defined.
const std::string header = "# tiltaim preferences 1\n";
const std::string good = header + "int \"ok\" 1\n";

// The range cases sit just past the limits: 2147483648 is one more than the largest 32-bit int,
// and 1e39 is above the largest float, about 3.4e38. The truncated cases stop inside a quoted
// text, one of them straight after a backslash. In "Binary" the literal is split after \x7f
// because E is a hexadecimal digit and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferenceFileFormatErrors,
    testing::Values(
        BadFile{"Empty", "", 1, "empty"},
        BadFile{"OtherHeader", "# tiltaim preferences 2\n", 1, "first line"},
        BadFile{"NoHeader", "int \"a\" 1\n", 1, "first line"},
        BadFile{"UnknownKind", good + "bool \"a\" 1\n", 3, "unknown line kind \"bool\""},
        BadFile{"IndentedEntry", good + " int \"a\" 1\n", 3, "unknown line kind"},
        BadFile{"UnquotedKey", good + "int a 1\n", 3, "key must be quoted"},
        BadFile{"NoSpaceAfterKind", good + "int\n", 3, "ends before the key"},
        BadFile{"NoValue", good + "int \"a\"\n", 3, "ends before the value"},
        BadFile{"NoSpaceBeforeValue", good + "int \"a\"1\n", 3, "space before the value"},
        BadFile{"BadInt", good + "int \"a\" 12x\n", 3, "not a valid integer"},
        BadFile{"FloatInIntLine", good + "int \"a\" 1.5\n", 3, "not a valid integer"},
        BadFile{"IntOutOfRange", good + "int \"a\" 2147483648\n", 3, "out of range"},
        BadFile{"BadFloat", good + "float \"a\" 1.2.3\n", 3, "not a valid float"},
        BadFile{"PlusSign", good + "float \"a\" +1\n", 3, "not a valid float"},
        BadFile{"FloatOutOfRange", good + "float \"a\" 1e39\n", 3, "out of range"},
        BadFile{"UnknownEscape", good + "text \"a\" \"\\q\"\n", 3, "bad escape \\q"},
        BadFile{"ShortHexEscape", good + "text \"a\" \"\\x4\"\n", 3, "two hex digits"},
        BadFile{"HexEscapeNotHex", good + "text \"a\" \"\\xzz\"\n", 3, "two hex digits"},
        BadFile{"TruncatedText", good + "text \"a\" \"abc\n", 3, "no closing quote"},
        BadFile{"TruncatedAfterBackslash", good + "text \"a\" \"abc\\", 3, "no closing quote"},
        BadFile{"TruncatedKey", good + "text \"a", 3, "no closing quote"},
        BadFile{"UnquotedText", good + "text \"a\" abc\n", 3, "text must be quoted"},
        BadFile{"TrailingJunk", good + "int \"a\" 1 2\n", 3, "after the value"},
        BadFile{"TrailingAfterText", good + "text \"a\" \"b\"c\n", 3, "after the value"},
        BadFile{"Binary",
                "\x7f"
                "ELF\x02\x01\x01",
                1, "first line"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tiltaim
