#pragma once
// Clips the widgets below its object to its object's rectangle: they are drawn only inside it,
// and a pointer outside it does not hit them (a scrolling list shows only what is in its
// viewport). The object's own graphic is not clipped. Masks inside masks clip to the overlap.

#include "core/component.h"

namespace tiltaim {

class Mask : public Component {
  TILTAIM_COMPONENT(Mask)
};

}  // namespace tiltaim
