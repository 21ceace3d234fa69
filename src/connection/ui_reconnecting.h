#pragma once
// The phone's game view while its connection comes back: when the connection to the desktop
// ended without the desktop's goodbye (lost, or a disconnect that a stranger forged), the
// phone connects again at once without leaving the game view (core/net/network.h, "Ends"),
// and this shows a small "Reconnecting..." banner over the controls meanwhile. The controls
// stay as they are; the aim pointer goes on, and streams again as soon as the desktop has
// given the phone its place back. When coming back fails for a while (about as long as the
// desktop keeps the place), the phone goes to its lobby as for any other end, and the lobby
// says why.

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class UIReconnecting : public Component {
  TILTAIM_COMPONENT(UIReconnecting)

 public:
  // Shown exactly while the phone connects again; may be unset.
  Ref<GameObject> _banner;

 protected:
  void on_update() override;
};

}  // namespace tiltaim
