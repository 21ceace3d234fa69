/*
 * Runs one block's rest timer and acts on the result. While time is left, each update spends or
 * regains it according to speed and tints the material; once it is used up, later updates only
 * freeze the body. Resting to zero raises CubeStoneCallback, whereas CubeHit and HasHit zero the
 * timer directly and raise nothing.
 */
#include "minigame/cube.h"

#include <algorithm>
#include <cmath>

#include "core/game_object.h"
#include "core/physics/rigidbody_2d.h"
#include "core/render/mesh_renderer.h"
#include "core/runtime.h"
#include "minigame/scoring.h"
#include "minigame/triangle_explosion.h"

namespace tiltaim {

Cube::State& Cube::state(Runtime& runtime) {
  return runtime.state<State>();
}

Cube::State& Cube::state() {
  return Runtime::current_state<State>();
}

namespace {

Colour blend(Colour from, Colour to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

}  // namespace

void Cube::set_locked(bool locked) {
  timeLeftToInvulnerable = locked ? 0.0f : totalTimeToInvulnerable;
}

void Cube::on_start() {
  body = Ref<Rigidbody2D>(game_object().get_component<Rigidbody2D>());
  if (auto* renderer = game_object().get_component<MeshRenderer>()) {
    renderer->material();  // makes one when the template gave none
    _material = renderer->materials.front();
  }
}

void Cube::on_update() {
  Rigidbody2D* rb = body.get();  // read once: each read of a checked reference is an atomic count
  if (locked()) {
    if (rb) rb->set_constraints(Constraints2D::FreezeAll);
    return;
  }
  const Vec2 v = rb ? rb->velocity() : Vec2{};
  const float speed = std::hypot(v.x, v.y);
  const float dt = game_object().runtime().time().delta_s;
  // With 0.4 s left, a slow 0.1 s frame leaves 0.3 s and a fast one gives 0.5 s. The loss is not
  // clamped, so the timer can end slightly below zero, which locked() accepts.
  if (speed < kRestSpeed_wu_s)
    timeLeftToInvulnerable -= dt;
  else
    timeLeftToInvulnerable = std::clamp(timeLeftToInvulnerable + dt, 0.0f, totalTimeToInvulnerable);
  // Returning here keeps the tint below from painting over the red that HasHit may have set during
  // the raise. The body is frozen from the next update on.
  if (locked()) {
    state(game_object().runtime()).CubeStoneCallback.raise(&game_object());
    return;
  }
  if (_material)
    _material->colour =
        blend(_lockedColor, _normalColor, timeLeftToInvulnerable / totalTimeToInvulnerable);
}

void Cube::CubeHit() {
  if (locked()) return;
  // Locking first makes a second hit on the same block return at the check above, so it scores
  // once.
  timeLeftToInvulnerable = 0.0f;
  if (auto* explosion = game_object().get_component<TriangleExplosion>())
    start_routine(explosion->SplitMesh(AfterSplit::Destroy, FragmentColliders::Yes));
  Scoring::CubeDestroyed();
}

void Cube::HasHit() {
  if (_material) _material->colour = _colorHit;
  timeLeftToInvulnerable = 0.0f;
}

}  // namespace tiltaim
