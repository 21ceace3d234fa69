/*
 * Lays out text in two passes. The first splits it at "\n" and wraps each paragraph greedily, word
 * by word, into one shared list of lines. The second needs the final line count to find the
 * block's height, then places the lines downwards from the aligned top.
 */
#include "core/ui/text_layout.h"

namespace tiltaim {
namespace {

// Breaks one paragraph (no "\n") into lines no wider than `width_px` where it can.
void wrap_paragraph(std::string_view paragraph, const TextBlock& block, float width_px,
                    const TextMeasurer& measurer, std::vector<std::string>& lines) {
  if (block.wrap == TextWrap::None ||
      measurer.line_width_px(paragraph, block.font_size_px) <= width_px) {
    lines.emplace_back(paragraph);
    return;
  }
  std::string line;
  size_t start = 0;
  // The equality admits one more round with an empty word after a trailing space, which keeps that
  // space if it fits; start then passes the size and the loop ends.
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    const std::string_view word = paragraph.substr(start, end - start);
    std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
    // An empty line accepts any word, so an overlong word cannot loop or leave a blank line before
    // it.
    if (!line.empty() && measurer.line_width_px(candidate, block.font_size_px) > width_px) {
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
    start = end + 1;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<TextLine> layout_text(const TextBlock& block, const WindowRect& box,
                                  const TextMeasurer& measurer) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = block.text.find('\n', start);
    const std::string_view paragraph = block.text.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    wrap_paragraph(paragraph, block, box.w, measurer, lines);
    // Tested after wrapping, so an empty text still gives one line and "a\n" gives two.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  const Vec2 align = alignment_fractions(block.alignment);
  const float line_height = measurer.line_height_px(block.font_size_px);
  const float block_height = line_height * static_cast<float>(lines.size());
  // Three lines of 40 in a box 100 high with a fraction of 0.5 start 10 above the box and end 10
  // below it.
  float top = box.y + (box.h - block_height) * align.y;
  std::vector<TextLine> out;
  out.reserve(lines.size());
  for (std::string& text : lines) {
    const float width = measurer.line_width_px(text, block.font_size_px);
    out.push_back({std::move(text), {box.x + (box.w - width) * align.x, top}, width});
    top += line_height;
  }
  return out;
}

}  // namespace tiltaim
