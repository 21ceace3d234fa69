#pragma once
// The registry of player objects that exist in this process: one per connected phone on the
// desktop, this phone's own (and the others the networking layer shows it) on a phone. It holds
// references only; the networking layer owns the objects. Process-wide; never an instance.

#include <vector>

#include "core/event.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class NetworkPlayerManager {
 public:
  NetworkPlayerManager() = delete;

  // Every registered player object, oldest registration first; each listed once.
  static std::vector<Ref<GameObject>> AllPlayerGameObject;
  // This device's own player object; stays empty on the desktop.
  static Ref<GameObject> MyPlayer;
  // Raised after an object was added (it is already in the list).
  static Event<GameObject*> ConnectedPlayerCallback;
  // Raised after an object was removed (it is no longer in the list).
  static Event<GameObject*> DisconectedPlayerCallback;

  static void AddPlayer(GameObject& player);
  // Removes the first occurrence, if any, and raises DisconectedPlayerCallback either way.
  static void RemovePlayer(GameObject& player);
  // The registry's own live list, not a copy; callers only read it.
  static const std::vector<Ref<GameObject>>& GetAllPlayerGameObject() {
    return AllPlayerGameObject;
  }
};

}  // namespace tiltaim
