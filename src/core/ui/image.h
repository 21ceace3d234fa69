#pragma once
// An image: a picture (or a plain rectangle) tinted by the colour, optionally drawn only in part
// (a progress bar or a ring that fills).

#include <string>

#include "core/ui/graphic.h"

namespace tiltaim {

// How the fill amount cuts the picture; Whole ignores it.
enum class ImageFill { Whole, Horizontal, Vertical, Radial };

// Per side, pixels: an image with any border draws as nine parts (corners keep their size, edges
// and centre stretch), so a rounded panel or button keeps its corners at any size.
struct SliceBorder {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;

  constexpr bool any() const { return left > 0.0f || right > 0.0f || top > 0.0f || bottom > 0.0f; }
  friend constexpr bool operator==(const SliceBorder&, const SliceBorder&) = default;
};

class Image : public Graphic {
  TILTAIM_COMPONENT(Image)
 public:
  std::string picture;  // name of the picture (see pictures.h); empty draws a plain rectangle
  bool preserve_aspect = false;  // fit the picture inside the rectangle without stretching it
  ImageFill fill = ImageFill::Whole;
  // Canvas pixels on the window and picture pixels on the picture (a picture made for the
  // reference canvas is cut where it is drawn 1:1). Ignored with a fill other than Whole.
  SliceBorder slice_border;

  // Share of the picture shown, 0 to 1 (from the left, the bottom, or clockwise from the top).
  float fill_amount() const { return fill_amount_; }
  // Values below 0 become 0 and above 1 become 1; NaN counts as 0.
  void set_fill_amount(float amount);

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace tiltaim
