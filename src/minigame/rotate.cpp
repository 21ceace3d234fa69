/*
 * Accumulates the turn in stored Euler angles and rebuilds local_rotation from them every frame,
 * replacing rotations written by other code.
 */
#include "minigame/rotate.h"

#include "core/euler.h"
#include "core/game_object.h"
#include "core/runtime.h"

namespace tiltaim {

void Rotate::on_start() {
  angle = euler_deg(game_object().transform().local_rotation);
}

void Rotate::on_update() {
  angle.y += speed * game_object().runtime().time().delta_s;
  game_object().transform().local_rotation = from_euler_deg(angle);
}

}  // namespace tiltaim
