#pragma once

#include "core/component.h"

namespace tiltaim {

// The version label: empty once started, whatever text the scene gave it.
class UIVersion : public Component {
  TILTAIM_COMPONENT(UIVersion)
 protected:
  void on_start() override;
};

}  // namespace tiltaim
