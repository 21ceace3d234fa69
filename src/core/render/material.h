#pragma once
// What a mesh is drawn with: the surface's own colour and a tint that multiplies it. Renderers hold
// materials by shared pointer, so fragments made from a block can keep drawing with the block's own
// material (and its tint at that moment) after the block is gone.

#include "core/colour.h"

namespace tiltaim {

struct Material {
  Colour colour;  // the tint, changed at run time; alpha 1 is opaque
  Colour base;    // the surface's own colour, set once
};

}  // namespace tiltaim
