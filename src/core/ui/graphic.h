#pragma once
// What the widgets that show something have in common: a colour. Text and Image derive from it,
// and an animation's alpha track writes the alpha of the first Graphic on its target.

#include "core/colour.h"
#include "core/component.h"

namespace tiltaim {

class Graphic : public Component {
 public:
  const Graphic* as_graphic() const final { return this; }

  Colour colour;  // opaque white by default; multiplies the picture or the glyphs
  // Whether a pointer over this graphic hits it (and so goes to the nearest pointer handler on
  // its object or above it, and not to what lies below). A graphic that draws nothing (alpha 0)
  // is never hit by itself, so an invisible panel does not swallow touches; put a handler
  // (Button, PointerEvents) on its object to make an invisible touch area.
  bool raycast_target = true;

  // Set by the widget that owns this graphic, multiplied into `colour` when drawn, so the
  // scene's and the animations' colour stays untouched: a button's tint for its state, a
  // toggle's check mark hidden (alpha 0) while the toggle is off.
  Colour state_tint;
  float state_alpha = 1.0f;

  // What is drawn: colour times the state tint, with the state alpha.
  Colour shown_colour() const {
    Colour c = multiply(colour, state_tint);
    c.a *= state_alpha;
    return c;
  }
};

}  // namespace tiltaim
