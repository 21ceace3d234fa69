#pragma once
// The magazine display: one icon per shot left in a container whose layout lines them up, and a
// reload sign while the magazine is empty. It follows ShootAndReload::_currentAmmo every frame,
// whatever the game's status.

#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"

namespace tiltaim {

class GameObject;

class UIAmmo : public Component {
  TILTAIM_COMPONENT(UIAmmo)
 public:
  ObjectTemplate ammunition_icon;  // one per shot left
  Ref<GameObject> _reload;         // shown when the magazine is empty
  Ref<GameObject> _transfromAmmo;  // the icons' container

 protected:
  void on_update() override;
};

}  // namespace tiltaim
