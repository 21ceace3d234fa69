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

class ShootAndReload : public Component {
  TILTAIM_COMPONENT(ShootAndReload)
 public:
  static constexpr int _maxAmmo = 6;
  // Shots left; process-wide, so a restart keeps it, and 6 whenever the component starts.
  static int _currentAmmo;

  ObjectTemplate impact_effect;  // shown where a shot lands; its root carries an Animator
  ObjectTemplate reload_sign;    // shown at the pointer on an empty fire; root has an Animator
  Ref<GameObject> _ui;           // the screen layer for reload signs (a RectTransform, pixels)
  float _rangeShoot = 1.0f;      // radius of the shot circle, wu

  // Shots left and the game running.
  static bool CanShoot();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void shoot(Vec2 pointer_px);
  void show_reload_sign(Vec2 pointer_px);
};

}  // namespace tiltaim
