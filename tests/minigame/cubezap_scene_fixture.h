#pragma once
// The mini-game's own objects of the "Cubezap" scene, as the scene builder makes them, on the
// services of MinigameTest, with helpers that aim and press like a mouse.

#include <cstdlib>

#include "app/cubezap_scene.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/physics/box_collider_2d.h"
#include "core/render/camera.h"
#include "core/world_transform.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/scoring.h"
#include "minigame/shoot_and_reload.h"
#include "minigame/spawn_cube.h"
#include "minigame/ui_ammo.h"
#include "minigame/ui_cubezap_game_over.h"
#include "minigame/ui_cubezap_menu.h"
#include "minigame/ui_scoring.h"
#include "minigame_fixture.h"

namespace tiltaim::test {

class CubezapSceneTest : public MinigameTest {
 protected:
  CubezapSceneTest() {
    {
      Runtime::BuildBatch batch(rt);
      add_minigame_objects(rt, kSceneCubezap);
    }
    frames(1);
  }

  // The scene's one component of type T, shown or hidden.
  template <class T>
  T& find() const {
    for (const auto& root : rt.roots())
      if (T* t = root->get_component_in_children<T>(IncludeInactive::Yes)) return *t;
    ADD_FAILURE() << "the scene has no " << T::kTypeName;
    std::abort();
  }
  SpawnCube& spawner() const { return find<SpawnCube>(); }
  ShootAndReload& shooter() const { return find<ShootAndReload>(); }
  const Camera& camera() const { return *Camera::main(); }

  // The window pixel over a point of the field's plane.
  Vec2 pixel_of(Vec2 field_wu) const {
    return camera().world_to_screen({field_wu.x, field_wu.y, 0.0f})->position_px;
  }
  void press(MouseButton button) {
    input.press_mouse_button(button);
    input.release_mouse_button(button);
  }
  // Points at a spot of the field and clicks the left button in the next frame.
  void fire_at(Vec2 field_wu) {
    input.set_mouse_position(pixel_of(field_wu));
    press(MouseButton::Left);
    frames(1);
  }
  // A block of the scene's template placed by hand, with no waves running.
  Cube& drop(Vec3 at_wu, Vec3 scale = {1, 1, 1}) {
    GameObject& b = spawner().target.instantiate(rt, &spawner().game_object());
    set_world_position(b, at_wu);
    b.transform().local_scale = scale;
    return *b.get_component<Cube>();
  }
  void start_without_waves() {
    spawner()._spawnOverTime = FloatCurve::linear({{0, 0}});
    CubezapManager::RestartGame();
    frames(1);
  }
};

}  // namespace tiltaim::test
