#pragma once
// Text measurement for layout. The window backend installs one that measures with its font
// (platform().text_measurer); without one, a deterministic approximation serves, so headless
// runs and tests lay out text the same way every time.

#include <string_view>

namespace tiltaim {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width in pixels of one line of UTF-8 text (no line breaks) whose glyphs are `font_size_px`
  // pixels high (the font's em).
  virtual float line_width_px(std::string_view utf8, float font_size_px) const = 0;
  // Distance from one line's top to the next line's top, pixels.
  virtual float line_height_px(float font_size_px) const = 0;
};

// Every code point 0.55 em wide and a space 0.32 em, lines 1.17 em apart: near the proportions
// of the program's sans-serif font.
class ApproximateTextMeasurer final : public TextMeasurer {
 public:
  float line_width_px(std::string_view utf8, float font_size_px) const override;
  float line_height_px(float font_size_px) const override { return font_size_px * 1.17f; }
};

// The installed measurer, else the approximation.
const TextMeasurer& text_measurer();

}  // namespace tiltaim
