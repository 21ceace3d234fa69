// The connection's scene objects: the manager (kept across scenes) and the reconnection. The
// phone's server browser is among the phone's screens (scene_part_phone_ui.cpp).

#include "app/dont_destroy_on_load.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "connection/network_re_connect.h"
#include "connection/personal_network_manager.h"
#include "core/runtime.h"

namespace tiltaim {

void add_connection_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneLobby) return;
  // Made before the manager, so on the process's first lobby its restart ends without effect and
  // discovery first starts with the manager's periodic check, about 1 s later.
  runtime.create_object("NetworkReConnect").add_component<NetworkReConnect>();
  // The manager outlives every scene: made once, at the first lobby, and kept.
  if (!runtime.find_first_active<PersonalNetworkManager>()) {
    GameObject& manager = runtime.create_object("NetworkManager");
    manager.add_component<DontDestroyOnLoad>();
    manager.add_component<PersonalNetworkManager>();
  }
}

}  // namespace tiltaim
