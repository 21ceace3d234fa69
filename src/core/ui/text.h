#pragma once
// A text label. The model holds what to show; measuring and drawing glyphs is the drawing
// backend's job, so there is no wrapping or overflow handling here.

#include <string>

#include "core/ui/alignment.h"
#include "core/ui/graphic.h"

namespace tiltaim {

class Text : public Graphic {
  TILTAIM_COMPONENT(Text)
 public:
  std::string text;                            // UTF-8; "\n" starts a new line
  float font_size_px = 14.0f;                  // pixels
  Alignment alignment = Alignment::UpperLeft;  // of the lines inside the widget's rectangle
};

}  // namespace tiltaim
