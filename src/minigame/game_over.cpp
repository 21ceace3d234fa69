/*
 * Subscribes to blocks turning to stone and ends the game when one does so while touching the
 * zone's collider. The status changes before GameOverCallback is raised, so its handlers already
 * see GameOver.
 */
#include "minigame/game_over.h"

#include "core/game_object.h"
#include "core/physics/box_collider_2d.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"

namespace tiltaim {

void GameOver::on_start() {
  _collider = Ref<BoxCollider2D>(game_object().get_component<BoxCollider2D>());
  Cube::state(game_object().runtime()).CubeStoneCallback.subscribe(*this, [this](GameObject* cube) {
    CubeStone(cube);
  });
}

void GameOver::CubeStone(GameObject* cube) {
  const BoxCollider2D* zone = _collider.get();
  const BoxCollider2D* block = cube ? cube->get_component<BoxCollider2D>() : nullptr;
  if (!zone || !block || !zone->is_touching(*block)) return;
  // When further blocks turn to stone in the zone after the first, this check keeps the game from
  // ending, and its score from being entered, twice.
  if (CubezapManager::CurrentGameStatus() == CubezapManager::Status::GameOver) return;
  CubezapManager::set_CurrentGameStatus(CubezapManager::Status::GameOver);
  CubezapManager::state(game_object().runtime()).GameOverCallback.raise();
  if (auto* c = cube->get_component<Cube>()) c->HasHit();
}

}  // namespace tiltaim
