#pragma once
// Restarts discovery and reconnects the phone to the remembered desktop when the scene that
// holds it starts (the lobby, where a phone returns whenever its client stops). It has no state.

#include "core/component.h"

namespace tiltaim {

class NetworkReConnect : public Component {
  TILTAIM_COMPONENT(NetworkReConnect)

 protected:
  void on_start() override;
};

}  // namespace tiltaim
