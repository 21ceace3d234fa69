#pragma once

#include "core/component.h"

namespace tiltaim {

// Development buttons: back to the lobby, and erase every preference.
class UIDebug : public Component {
  TILTAIM_COMPONENT(UIDebug)
 public:
  void ButtonDebug();
  void ButtonDebugRAZ();
};

}  // namespace tiltaim
