/*
 * Hands out the platform's measurer or, without one, a fixed estimate; the choice is made anew on
 * each call.
 */
#include "core/ui/text_measurer.h"

#include "core/platform.h"

namespace tiltaim {

float ApproximateTextMeasurer::line_width_px(std::string_view utf8, float font_size_px) const {
  float em = 0.0f;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte of a code point already counted
    em += c == ' ' ? 0.32f : 0.55f;
  }
  // At 20 pixels "a b" is 0.55 + 0.32 + 0.55 = 1.42 em, so 28.4 pixels.
  return em * font_size_px;
}

const TextMeasurer& text_measurer() {
  static const ApproximateTextMeasurer approximation;
  if (const TextMeasurer* installed = platform().text_measurer) return *installed;
  return approximation;
}

}  // namespace tiltaim
