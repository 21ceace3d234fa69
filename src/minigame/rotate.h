#pragma once
// Spins its object about the vertical axis: every frame the y Euler angle grows by `speed` ×
// the scaled frame time (so it stands still while the game is paused).

#include "core/component.h"
#include "core/vector.h"

namespace tiltaim {

class Rotate : public Component {
  TILTAIM_COMPONENT(Rotate)
 public:
  float speed = 100.0f;  // degrees per second
  Vec3 angle;            // Euler angles, degrees (core/euler.h), recorded when it starts

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
