// Numbers typed by a person: the whole text or nothing.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tiltaim {
namespace {

TEST(NumberText, DecimalsAreTheWholeTextAndFinite) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"2", 2.0},
      {"0.05", 0.05},
      {"+1.5", 1.5},
      {"-1e-3", -0.001},
      {"1E2", 100.0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1s", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"1,5", std::nullopt},
  };
  // Each value is compared exactly, and a refused text must give nullopt, so reading "1s" as 1 or
  // an empty text as 0 fails its case.
  for (const Case& c : cases) EXPECT_EQ(decimal_from_text(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(decimal_from_text<float>("0.25"), 0.25f);
  // The limit is that of the type asked for: 1e39 fits a double but is above the largest float,
  // about 3.4e38.
  EXPECT_EQ(decimal_from_text<float>("1e39"), std::nullopt) << "past the float's range";
}

TEST(NumberText, IntegersArePlainDigits) {
  EXPECT_EQ(integer_from_text("7777"), 7777);
  EXPECT_EQ(integer_from_text("-3"), -3);
  // Stricter than the decimals, which take "+1.5": a leading plus is refused here. 99999999999 is
  // all digits but does not fit a 32-bit int.
  for (const std::string_view bad : {"", "+1", "1.0", "1e3", " 1", "99999999999", "0x1"})
    EXPECT_EQ(integer_from_text(bad), std::nullopt) << '"' << bad << '"';
  EXPECT_EQ(integer_from_text<unsigned>("-1"), std::nullopt);
}

}  // namespace
}  // namespace tiltaim
