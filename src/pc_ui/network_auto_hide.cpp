/*
 * Applies one role flag to two lists of scene objects at wake, the second list getting the
 * opposite of the first.
 */
#include "pc_ui/network_auto_hide.h"

#include "connection/personal_network_manager.h"

namespace tiltaim {
namespace {

void set_all_active(const std::vector<Ref<GameObject>>& objects, bool active) {
  // An entry that no longer resolves to an object is skipped.
  for (const Ref<GameObject>& object : objects)
    if (GameObject* o = object.get()) o->set_active(active);
}

}  // namespace

void NetworkAutoHide::on_wake() {
  const bool desktop = PersonalNetworkManager::state(game_object().runtime()).ServerDesign;
  set_all_active(_serverOnlyVisible, desktop);
  set_all_active(_clientOnlyVisible, !desktop);
}

}  // namespace tiltaim
