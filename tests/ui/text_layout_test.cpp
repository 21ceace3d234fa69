// Breaking text into lines and placing them in a box.
#include "core/ui/text_layout.h"

#include <gtest/gtest.h>

namespace tiltaim {
namespace {

// Drops positions and widths, so that the wrapping test compares the line breaks alone.
std::vector<std::string> texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& l : lines) out.push_back(l.text);
  return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, WrapsBetweenWordsAndKeepsLongWordsWhole) {
  const ApproximateTextMeasurer m;  // at 10 px: a letter 5.5 px, a space 3.2 px
  struct Case {
    const char* text;
    float width_px;
    TextWrap wrap;
    Lines expected;
  };
  // At width 20, "aa" takes 11 px but "aa bb" 25.2 px, so each word gets its own line;
  // "unbreakable" takes 60.5 px and stays whole all the same. At width 30, "two three" (47.2 px)
  // breaks and "three" (27.5 px) fits. A newline breaks at any width, and two in a row leave an
  // empty line.
  const Case cases[] = {
      {"fits on one line", 1000, TextWrap::Words, {"fits on one line"}},
      {"aa bb cc", 35, TextWrap::Words, {"aa bb", "cc"}},  // 25.2 px and 39.4 px
      {"aa bb cc", 20, TextWrap::Words, {"aa", "bb", "cc"}},
      {"unbreakable x", 20, TextWrap::Words, {"unbreakable", "x"}},
      {"aa bb cc", 20, TextWrap::None, {"aa bb cc"}},
      {"one\ntwo three", 30, TextWrap::Words, {"one", "two", "three"}},
      {"a\n\nb", 100, TextWrap::Words, {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines =
        layout_text({c.text, 10.0f, Alignment::UpperLeft, c.wrap}, {0, 0, c.width_px, 100}, m);
    EXPECT_EQ(texts(lines), c.expected);
  }
}

TEST(TextLayout, AlignmentPlacesEachLineAndTheBlock) {
  const ApproximateTextMeasurer m;
  const WindowRect box{10, 20, 200, 100};
  const float h = m.line_height_px(10.0f);
  struct Case {
    Alignment alignment;
    float first_x;  // of the line "ab" (11 px wide)
    float top;
  };
  // Each line is placed by its own width: "ab" starts at 104.5 when centred and at 199 on the
  // right, whatever the wider "abcd" needs. The top depends on both lines, hence 2 * h.
  const Case cases[] = {{Alignment::UpperLeft, 10, 20},
                        {Alignment::MiddleCentre, 10 + (200 - 11) / 2.0f, 20 + (100 - 2 * h) / 2},
                        {Alignment::LowerRight, 10 + 200 - 11, 20 + 100 - 2 * h}};
  for (const Case& c : cases) {
    const auto lines = layout_text({"ab\nabcd", 10.0f, c.alignment}, box, m);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].top_left_px.x, c.first_x);
    EXPECT_FLOAT_EQ(lines[0].top_left_px.y, c.top);
    EXPECT_FLOAT_EQ(lines[1].top_left_px.y, c.top + h);
    EXPECT_FLOAT_EQ(lines[0].width_px, 11.0f);
  }
}

TEST(TextLayout, TheApproximationCountsCodePointsNotBytes) {
  const ApproximateTextMeasurer m;
  // In UTF-8 "é" takes two bytes; counted by bytes it would measure 11 px, not 5.5.
  EXPECT_FLOAT_EQ(m.line_width_px("é", 10.0f), m.line_width_px("e", 10.0f));
}

}  // namespace
}  // namespace tiltaim
