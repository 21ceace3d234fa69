#pragma once
// A text label. The model holds what to show; lines are broken and placed by text_layout.h with
// the installed text measurer, and drawn by the window backend.

#include <string>

#include "core/ui/alignment.h"
#include "core/ui/graphic.h"

namespace tiltaim {

enum class TextWrap {
  Words,  // lines longer than the rectangle's width break between words
  None    // lines break only at "\n" and may run past the rectangle
};

class Text : public Graphic {
  TILTAIM_COMPONENT(Text)
 public:
  std::string text;                            // UTF-8; "\n" starts a new line
  float font_size_px = 14.0f;                  // canvas pixels
  Alignment alignment = Alignment::UpperLeft;  // of the lines inside the widget's rectangle
  TextWrap wrap = TextWrap::Words;
};

}  // namespace tiltaim
