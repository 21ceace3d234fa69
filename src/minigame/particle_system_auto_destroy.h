#pragma once
// Removes its object once the object's particle emitter has finished: no more emission and no
// live particle. For effect objects that end with their particles.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class ParticleSystem;

class ParticleSystemAutoDestroy : public Component {
  TILTAIM_COMPONENT(ParticleSystemAutoDestroy)
 public:
  Ref<ParticleSystem> ps;  // the emitter on its own object, taken when it starts

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
