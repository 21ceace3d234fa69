/*
 * Looks up the emitter once at the start, then polls it every frame and has the runtime destroy
 * the object when the emitter is no longer alive.
 */
#include "minigame/particle_system_auto_destroy.h"

#include <cassert>

#include "core/game_object.h"
#include "core/render/particle_system.h"
#include "core/runtime.h"

namespace tiltaim {

void ParticleSystemAutoDestroy::on_start() {
  ps = Ref<ParticleSystem>(game_object().get_component<ParticleSystem>());
  assert(ps && "ParticleSystemAutoDestroy needs a ParticleSystem on its object: add one first");
}

void ParticleSystemAutoDestroy::on_update() {
  const ParticleSystem* emitter = ps.get();
  // Without an emitter the object is left in place.
  if (emitter && !emitter->is_alive()) game_object().runtime().destroy(game_object());
}

}  // namespace tiltaim
