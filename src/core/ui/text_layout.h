#pragma once
// Breaking a text into lines and placing them in a box. A word longer than the box's width
// stays whole on a line of its own (it runs past the box rather than being cut). Lines that do
// not fit the box's height still show, above and below it as the alignment places the block.

#include <string>
#include <string_view>
#include <vector>

#include "core/ui/alignment.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/text.h"
#include "core/ui/text_measurer.h"

namespace tiltaim {

struct TextLine {
  std::string text;
  Vec2 top_left_px;  // of the line's box, in the frame of the box given (window pixels)
  float width_px = 0.0f;
};

struct TextBlock {
  std::string_view text;  // UTF-8, "\n" between lines
  float font_size_px = 14.0f;
  Alignment alignment = Alignment::UpperLeft;
  TextWrap wrap = TextWrap::Words;
};

// Lines of `block` laid out in `box` (window pixels, y down), measured with `measurer`.
std::vector<TextLine> layout_text(const TextBlock& block, const WindowRect& box,
                                  const TextMeasurer& measurer);

}  // namespace tiltaim
