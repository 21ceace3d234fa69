#include "minigame/ui_ammo.h"

#include "core/game_object.h"
#include "core/runtime.h"
#include "minigame/shoot_and_reload.h"

namespace tiltaim {

void UIAmmo::on_update() {
  const int ammo = ShootAndReload::state(game_object().runtime())._currentAmmo;
  if (GameObject* icons = _transfromAmmo.get();
      icons && icons->child_count() != static_cast<size_t>(std::max(ammo, 0))) {
    // Removal takes effect at the end of the frame, so the next frame counts only the new icons.
    for (size_t i = 0; i < icons->child_count(); ++i) icons->runtime().destroy(icons->child(i));
    for (int i = 0; i < ammo; ++i)
      ammunition_icon.instantiate(icons->runtime(), icons).transform().local_scale = {1, 1, 1};
  }
  if (GameObject* reload = _reload.get()) reload->set_active(ammo == 0);
}

}  // namespace tiltaim
