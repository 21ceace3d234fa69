#include "connection/network_player_manager.h"

#include <algorithm>

namespace tiltaim {

std::vector<Ref<GameObject>> NetworkPlayerManager::AllPlayerGameObject;
Ref<GameObject> NetworkPlayerManager::MyPlayer;
Event<GameObject*> NetworkPlayerManager::ConnectedPlayerCallback;
Event<GameObject*> NetworkPlayerManager::DisconectedPlayerCallback;

void NetworkPlayerManager::AddPlayer(GameObject& player) {
  AllPlayerGameObject.push_back(Ref<GameObject>(&player));
  ConnectedPlayerCallback.raise(&player);
}

void NetworkPlayerManager::RemovePlayer(GameObject& player) {
  // Compare raw identities: the object being removed is mid-destruction, so its Ref still reads
  // as present, but entries of objects already gone read as absent and must not match it.
  auto it = std::find_if(AllPlayerGameObject.begin(), AllPlayerGameObject.end(),
                         [&](const Ref<GameObject>& r) { return r.get() == &player; });
  if (it != AllPlayerGameObject.end()) AllPlayerGameObject.erase(it);
  DisconectedPlayerCallback.raise(&player);
}

}  // namespace tiltaim
