#pragma once
// The registry of player objects that exist in this program: one per connected phone on the
// desktop, this phone's own (and the others the networking layer shows it) on a phone. It holds
// references only; the networking layer owns the objects. Class-level: one registry per runtime
// (the program has one for its whole life), held by the runtime, never an instance.

#include <vector>

#include "core/event.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class Runtime;

class NetworkPlayerManager {
 public:
  NetworkPlayerManager() = delete;

  struct State {
    // Every registered player object, oldest registration first; each listed once.
    std::vector<Ref<GameObject>> AllPlayerGameObject;
    // This device's own player object; stays empty on the desktop.
    Ref<GameObject> MyPlayer;
    // Raised after an object was added (it is already in the list).
    Event<GameObject*> ConnectedPlayerCallback;
    // Raised after an object was removed (it is no longer in the list).
    Event<GameObject*> DisconectedPlayerCallback;
  };
  // The registry of `runtime`, or of the current runtime.
  static State& state(Runtime& runtime);
  static State& state();

  // Both act on the registry of the player's runtime.
  static void AddPlayer(GameObject& player);
  // Removes the first occurrence, if any, and raises DisconectedPlayerCallback either way.
  static void RemovePlayer(GameObject& player);
  // The registry's own live list, not a copy; callers only read it.
  static const std::vector<Ref<GameObject>>& GetAllPlayerGameObject(Runtime& runtime) {
    return state(runtime).AllPlayerGameObject;
  }
  static const std::vector<Ref<GameObject>>& GetAllPlayerGameObject() {
    return state().AllPlayerGameObject;
  }
};

}  // namespace tiltaim
