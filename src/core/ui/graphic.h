#pragma once
// What the widgets that show something have in common: a colour. Text and Image derive from it,
// and an animation's alpha track writes the alpha of the first Graphic on its target.

#include "core/colour.h"
#include "core/component.h"

namespace tiltaim {

class Graphic : public Component {
 public:
  Colour colour;  // opaque white by default; multiplies the picture or the glyphs
};

}  // namespace tiltaim
