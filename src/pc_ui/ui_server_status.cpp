#include "pc_ui/ui_server_status.h"

#include <cstdint>

#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/app_services.h"
#include "core/game_object.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/text.h"
#include "desktop/server_cursor_select.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

void set_text(const Ref<Text>& label, std::string text) {
  if (Text* t = label.get(); t && t->text != text) t->text = std::move(text);
}

// The port phones connect to: the one the server listens on, else the one it will ask for.
std::uint16_t game_port(const NetworkLayer& network) {
  const std::uint16_t listening = network.server_port();
  return listening != 0 ? listening : network.config().port;
}

// The connection whose player object is `player`, or nullptr.
const NetworkConnection* connection_of(const NetworkLayer& network, const GameObject* player) {
  for (const auto& slot : network.connection_slots())
    if (slot && player && slot->player.get() == player) return &*slot;
  return nullptr;
}

// "192.168.1.20:40312" without the port: phones are told apart by their address.
std::string host_of(const std::string& address) {
  const size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

void UIServerStatus::on_update() {
  const double now_s = game_object().runtime().time().unscaled_time_s;
  if (addresses_read_at_s_ < 0.0 || now_s - addresses_read_at_s_ >= kAddressRefresh_s) {
    const AppServices* app = platform().app;
    addresses_ = app ? app->local_addresses() : std::vector<std::string>();
    addresses_read_at_s_ = now_s;
  }
  set_text(_textConnectTo, ConnectToText());
  set_text(_textServerState, ServerStateText());
  set_text(_textPhones, PhonesText());
}

std::string UIServerStatus::ConnectToText() const {
  const AppServices* app = platform().app;
  std::string text = "This computer: " + (app ? app->device_name() : std::string("?"));
  if (addresses_.empty()) {
    text += "\nAddress: none (not on a local network)";
  } else {
    text += addresses_.size() == 1 ? "\nAddress: " : "\nAddresses: ";
    for (size_t i = 0; i < addresses_.size(); ++i) text += (i ? ", " : "") + addresses_[i];
  }
  if (const NetworkLayer* network = platform().network)
    text += "\nPort: " + std::to_string(game_port(*network)) + " (UDP)";
  return text;
}

std::string UIServerStatus::ServerStateText() const {
  const NetworkLayer* network = platform().network;
  if (!network) return "Server not running: this build has no networking";
  if (network->is_server()) return "Server running: phones can connect";
  if (const auto& failure = PersonalNetworkManager::last_server_start_failure())
    return "Server not running: " + failure->message;
  return "Server starting...";
}

std::string UIServerStatus::PhonesText() const {
  Runtime& runtime = game_object().runtime();
  const size_t count = NetworkPlayerManager::GetAllPlayerGameObject(runtime).size();
  if (count == 0) return "No phone connected";
  std::string text =
      std::to_string(count) + (count == 1 ? " phone connected" : " phones connected");
  const ClientCursor* driving = ServerCursorSelect::state(runtime)._currentCursor.get();
  if (!driving) return text;
  // Numbered in connection order, so two phones behind one address are still told apart.
  const auto& players = NetworkPlayerManager::GetAllPlayerGameObject(runtime);
  size_t number = 0;
  while (number < players.size() && players[number].get() != &driving->game_object()) ++number;
  text += "\nPhone " + std::to_string(number + 1);
  const NetworkLayer* network = platform().network;
  if (const NetworkConnection* connection =
          network ? connection_of(*network, &driving->game_object()) : nullptr)
    text += " (" + host_of(connection->address) + ")";
  text += " drives the pointer";
  if (!driving->GyroCalibrated) {
    text += "\nPaused: press play to give it the pointer back";
  } else if (const PointerHold hold = ServerCursorSelect::state(runtime).pointerHold;
             hold != PointerHold::None) {
    text += hold == PointerHold::LocalMouse
                ? "\nYour mouse has the pointer: the phone takes it back when it turns"
                : "\nThe phone lies still: turn it to move the pointer";
  }
  return text;
}

}  // namespace tiltaim
