#include "pc_ui/phone_label.h"

#include <vector>

#include "connection/network_player_manager.h"
#include "core/game_object.h"
#include "core/net/network.h"
#include "core/net/phone_label.h"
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
  // The phone's own name, as the pairing dialog shows it, with its fingerprint's first digits
  // where another connected phone has the same name.
  if (const NetworkLayer* network = platform().network) {
    const NetworkConnection* mine = nullptr;
    std::vector<NamedPhone> in_view;
    for (const auto& slot : network->connection_slots()) {
      if (!slot || slot->name.empty() || slot->fingerprint.empty()) continue;
      in_view.push_back({slot->name, slot->fingerprint});
      if (slot->player.get() == &player) mine = &*slot;
    }
    if (mine) return tiltaim::phone_label(NamedPhone{mine->name, mine->fingerprint}, in_view);
  }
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
