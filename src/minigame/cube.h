#pragma once
// One falling block. It turns to stone after an accumulated second of slow movement (under
// 1 wu/s): frozen where it lies, darkened to black, shot-proof, still solid for the others. Fast
// movement wins the time back, up to the full second. The tint blends from white (moving freely)
// towards black as the second runs out. A hit on a moving block breaks it up and scores it.
//
// The block object also carries a Rigidbody2D, a BoxCollider2D, a MeshFilter with a
// MeshRenderer, and a TriangleExplosion.

#include <memory>

#include "core/colour.h"
#include "core/component.h"
#include "core/event.h"
#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Runtime;
class Rigidbody2D;
struct Material;

class Cube : public Component {
  TILTAIM_COMPONENT(Cube)
 public:
  static constexpr Colour _normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr Colour _lockedColor{0.0f, 0.0f, 0.0f, 1.0f};
  static constexpr Colour _colorHit{1.0f, 0.0f, 0.0f, 1.0f};  // the block that ended the game
  static constexpr float totalTimeToInvulnerable = 1.0f;      // seconds of rest until stone
  // Speed under which the block counts as resting, wu/s.
  static constexpr float kRestSpeed_wu_s = 1.0f;

  // Class-level, one per runtime.
  struct State {
    // Raised once, with the block's object, in the frame a block turns to stone by resting.
    Event<GameObject*> CubeStoneCallback;
  };
  static State& state(Runtime& runtime);
  static State& state();

  Ref<Rigidbody2D> body;                // the block's own, taken when it starts
  std::shared_ptr<Material> _material;  // its renderer's material, taken when it starts
  float timeLeftToInvulnerable = totalTimeToInvulnerable;  // seconds; locked at 0 or below

  bool locked() const { return timeLeftToInvulnerable <= 0.0f; }
  void set_locked(bool locked);

  // A shot reached this block: a moving block locks, breaks up and scores; a locked one ignores
  // it.
  void CubeHit();
  // Marks the block that ended the game: red, and locked.
  void HasHit();

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
