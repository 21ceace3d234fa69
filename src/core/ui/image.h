#pragma once
// An image: a picture (or a plain rectangle) tinted by the colour, optionally drawn only in part
// (a progress bar or a ring that fills).

#include <string>

#include "core/ui/graphic.h"

namespace tiltaim {

// How the fill amount cuts the picture; Whole ignores it.
enum class ImageFill { Whole, Horizontal, Vertical, Radial };

class Image : public Graphic {
  TILTAIM_COMPONENT(Image)
 public:
  std::string picture;           // name of the picture; empty draws a plain rectangle
  bool preserve_aspect = false;  // fit the picture inside the rectangle without stretching it
  ImageFill fill = ImageFill::Whole;

  // Share of the picture shown, 0 to 1 (from the left, the bottom, or clockwise from the top).
  float fill_amount() const { return fill_amount_; }
  // Values below 0 become 0 and above 1 become 1; NaN counts as 0.
  void set_fill_amount(float amount);

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace tiltaim
