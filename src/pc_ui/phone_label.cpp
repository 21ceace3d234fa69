#include "pc_ui/phone_label.h"

#include "connection/network_player_manager.h"
#include "core/game_object.h"
#include "core/net/network.h"
#include "core/platform.h"

namespace tiltaim {
namespace {

// "192.168.1.20:40312" without the port.
std::string host_of(const std::string& address) {
  const size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

std::string phone_label(Runtime& runtime, const GameObject& player) {
  const auto& players = NetworkPlayerManager::GetAllPlayerGameObject(runtime);
  // Counted among the phones still connected (one whose connection ended stays registered until
  // the frame's end).
  size_t number = 1;
  bool found = false;
  for (const Ref<GameObject>& registered : players) {
    if (registered.get() == &player) {
      found = true;
      break;
    }
    if (registered && !registered->destroy_requested()) ++number;
  }
  if (!found) return "Phone";
  std::string label = "Phone " + std::to_string(number);
  if (const NetworkLayer* network = platform().network)
    for (const auto& slot : network->connection_slots())
      if (slot && slot->player.get() == &player) return label + " (" + host_of(slot->address) + ")";
  return label;
}

}  // namespace tiltaim
