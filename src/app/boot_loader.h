#pragma once

#include "core/component.h"

namespace tiltaim {

// The only component of the boot scene: opens the lobby.
class BootLoader : public Component {
  TILTAIM_COMPONENT(BootLoader)
 protected:
  void on_start() override;
};

}  // namespace tiltaim
