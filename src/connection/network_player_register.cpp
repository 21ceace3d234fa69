/*
 * Passes the player object's life-cycle calls on to the registry of that object's own runtime.
 */
#include "connection/network_player_register.h"

#include "connection/network_player_manager.h"
#include "core/game_object.h"

namespace tiltaim {

void NetworkPlayerRegister::on_wake() {
  NetworkPlayerManager::AddPlayer(game_object());
}

void NetworkPlayerRegister::on_start_local_player() {
  NetworkBehaviour::on_start_local_player();
  NetworkPlayerManager::state(game_object().runtime()).MyPlayer = Ref<GameObject>(&game_object());
}

void NetworkPlayerRegister::on_destroy() {
  // This raises DisconectedPlayerCallback while MyPlayer is still set.
  NetworkPlayerManager::RemovePlayer(game_object());
  Ref<GameObject>& mine = NetworkPlayerManager::state(game_object().runtime()).MyPlayer;
  // Another player's object going away must leave this device's own entry alone.
  if (mine.get() == &game_object()) mine.reset();
}

}  // namespace tiltaim
