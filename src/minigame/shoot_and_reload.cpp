#include "minigame/shoot_and_reload.h"

#include "core/game_object.h"
#include "core/input.h"
#include "core/physics/box_collider_2d.h"
#include "core/platform.h"
#include "core/random.h"
#include "core/render/camera.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/rect_transform.h"
#include "core/world_transform.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"

namespace tiltaim {

ShootAndReload::State& ShootAndReload::state(Runtime& runtime) {
  return runtime.state<State>();
}

ShootAndReload::State& ShootAndReload::state() {
  return Runtime::current_state<State>();
}

namespace {

// Turns a new effect about its own forward axis and removes it once its animation's current
// state has played (read now, as it was just made), or at the end of the frame without one.
void turn_and_expire(GameObject& effect, float angle_deg) {
  effect.transform().local_rotation =
      effect.transform().local_rotation * Quat::angle_axis(angle_deg, {0.0f, 0.0f, 1.0f});
  const auto* animator = effect.get_component<Animator>();
  effect.runtime().destroy(effect, animator ? animator->current_state_length_s() : 0.0f);
}

}  // namespace

bool ShootAndReload::CanShoot() {
  return state()._currentAmmo >= 1 &&
         CubezapManager::CurrentGameStatus() == CubezapManager::Status::InGame;
}

void ShootAndReload::on_start() {
  state(game_object().runtime())._currentAmmo = _maxAmmo;
}

void ShootAndReload::on_update() {
  if (CubezapManager::CurrentGameStatus() != CubezapManager::Status::InGame) return;
  const Input* input = platform().input;
  if (!input) return;
  if (input->button_down("Fire")) {
    if (CanShoot())
      shoot(input->mouse_position_px());
    else
      show_reload_sign(input->mouse_position_px());
  }
  if (input->button_down("Reload")) state(game_object().runtime())._currentAmmo = _maxAmmo;
}

void ShootAndReload::shoot(Vec2 pointer_px) {
  Scoring::CubeMiss();
  const Camera* camera = Camera::main();
  if (camera) {
    const float c = world_pose(camera->game_object()).position.z;
    // On the field's plane z = 0 for a camera on -z looking along +z.
    const Vec3 aim = camera->screen_to_world(pointer_px, -c);
    const Vec3 effect_at = camera->screen_to_world(pointer_px, -5.0f - c);
    if (!impact_effect.empty()) {
      GameObject& effect = impact_effect.instantiate(game_object().runtime(), &game_object());
      set_world_position(effect, effect_at);
      effect.transform().local_rotation = Quat::identity();
      turn_and_expire(effect, Random::range(0.0f, 360.0f));
    }
    for (BoxCollider2D* hit : overlap_circle_all({aim.x, aim.y}, _rangeShoot))
      if (auto* cube = hit->game_object().get_component<Cube>()) cube->CubeHit();
  }
  state(game_object().runtime())._currentAmmo -= 1;
}

void ShootAndReload::show_reload_sign(Vec2 pointer_px) {
  GameObject* layer = _ui.get();
  if (!layer || reload_sign.empty()) return;
  GameObject& sign = reload_sign.instantiate(game_object().runtime(), layer);
  // The layer's pixels run upwards from its bottom-left corner; the pointer's run down the
  // window, whose size the layer spans.
  if (auto* rect = sign.get_component<RectTransform>()) {
    const auto* layer_rect = layer->get_component<RectTransform>();
    const float height_px = layer_rect ? layer_rect->size().y : 0.0f;
    rect->anchor_min = rect->anchor_max = {0.0f, 0.0f};
    rect->anchored_position = {pointer_px.x, height_px - pointer_px.y};
  }
  sign.transform().local_rotation = Quat::identity();
  turn_and_expire(sign, Random::range(-70.0f, 70.0f));
}

}  // namespace tiltaim
