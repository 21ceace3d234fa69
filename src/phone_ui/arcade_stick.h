#pragma once
// Numbers the buttons of the arcade controls: when it starts it collects the active buttons on
// its object and beneath it, in hierarchy order, as 0, 1, 2, ...; a click on button i calls
// OnClicButton with i. Nothing replaces the initial handler, which does nothing.

#include <cstdint>
#include <functional>

#include "core/component.h"

namespace tiltaim {

class ArcadeStick : public Component {
  TILTAIM_COMPONENT(ArcadeStick)
 public:
  std::function<void(std::int32_t)> OnClicButton = [](std::int32_t) {};

 protected:
  void on_start() override;
};

}  // namespace tiltaim
