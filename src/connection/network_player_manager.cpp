#include "connection/network_player_manager.h"

#include <algorithm>

#include "core/runtime.h"

namespace tiltaim {

NetworkPlayerManager::State& NetworkPlayerManager::state(Runtime& runtime) {
  return runtime.state<State>();
}

NetworkPlayerManager::State& NetworkPlayerManager::state() {
  return Runtime::current_state<State>();
}

void NetworkPlayerManager::AddPlayer(GameObject& player) {
  State& s = state(player.runtime());
  s.AllPlayerGameObject.push_back(Ref<GameObject>(&player));
  s.ConnectedPlayerCallback.raise(&player);
}

void NetworkPlayerManager::RemovePlayer(GameObject& player) {
  State& s = state(player.runtime());
  // Compare raw identities: the object being removed is mid-destruction, so its Ref still reads
  // as present, but entries of objects already gone read as absent and must not match it.
  auto it = std::find_if(s.AllPlayerGameObject.begin(), s.AllPlayerGameObject.end(),
                         [&](const Ref<GameObject>& r) { return r.get() == &player; });
  if (it != s.AllPlayerGameObject.end()) s.AllPlayerGameObject.erase(it);
  s.DisconectedPlayerCallback.raise(&player);
}

}  // namespace tiltaim
