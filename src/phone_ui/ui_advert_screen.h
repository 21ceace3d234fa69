#pragma once
// The carousel's advert screen. There is no advertising service, so the screen withdraws itself
// from the carousel as soon as it wakes, and the carousel goes on without it.

#include "core/component.h"

namespace tiltaim {

class UIAdvertScreen : public Component {
  TILTAIM_COMPONENT(UIAdvertScreen)

 protected:
  void on_wake() override;
};

}  // namespace tiltaim
