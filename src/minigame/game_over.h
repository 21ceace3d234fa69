#pragma once
// The loss zone: a 2D collider of the field (a trigger, so blocks fall through it). A block that
// turns to stone while touching it ends the game: the status becomes GameOver, GameOverCallback
// is raised (the score enters the leaderboard) and the block turns red. A block that only passes
// through while moving, or turns to stone elsewhere, changes nothing.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class BoxCollider2D;
class GameObject;

class GameOver : public Component {
  TILTAIM_COMPONENT(GameOver)
 public:
  Ref<BoxCollider2D> _collider;  // its own, taken when it starts

  // Handler of Cube::CubeStoneCallback; the subscription ends with this component.
  void CubeStone(GameObject* cube);

 protected:
  void on_start() override;
};

}  // namespace tiltaim
