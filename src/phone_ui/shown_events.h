#pragma once
// Notifications for an object being shown and hidden (its components becoming active and
// stopping being), for a scene that follows a screen of the carousel (the tutorial follows the
// monitor-settings screen).

#include "core/component.h"
#include "core/event.h"

namespace tiltaim {

class ShownEvents : public Component {
  TILTAIM_COMPONENT(ShownEvents)
 public:
  Event<> shown;
  Event<> hidden;

 protected:
  void on_enable() override { shown.raise(); }
  void on_disable() override { hidden.raise(); }
};

}  // namespace tiltaim
