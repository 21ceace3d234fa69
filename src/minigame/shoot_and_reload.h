#pragma once
// Shooting with the mouse pointer (the desktop's real pointer, which the driving phone moves)
// and the named input buttons "Fire" and "Reload". A shot hits every block within _rangeShoot
// of the point under the pointer on the play field's plane (z = 0) and costs one of six shots;
// with the magazine empty, "Fire" only pops up a reload sign at the pointer; "Reload" refills the
// magazine at once. Nothing is read unless the game is running.
//
// Per frame, in order: "Fire" (the shot, or the reload sign), then "Reload".

#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;
class Runtime;

class ShootAndReload : public Component {
  TILTAIM_COMPONENT(ShootAndReload)
 public:
  static constexpr int _maxAmmo = 6;
  // Process-wide, one per runtime.
  struct State {
    // Shots left; a restart keeps it, and it is 6 whenever the component starts.
    int _currentAmmo = _maxAmmo;
  };
  static State& state(Runtime& runtime);
  static State& state();

  ObjectTemplate impact_effect;  // shown where a shot lands; its root carries an Animator
  ObjectTemplate reload_sign;    // shown at the pointer on an empty fire; root has an Animator
  Ref<GameObject> _ui;           // the screen layer for reload signs (a RectTransform, pixels)
  float _rangeShoot = 1.0f;      // radius of the shot circle, wu

  // Shots left and the game running (in the current runtime).
  static bool CanShoot();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void shoot(Vec2 pointer_px);
  void show_reload_sign(Vec2 pointer_px);
};

}  // namespace tiltaim
