#include "connection/personal_network_manager.h"

#include <algorithm>

#include "app/scene_names.h"
#include "app/ui_confirmation_display.h"
#include "connection/network_player_manager.h"
#include "core/app_services.h"
#include "core/build_role.h"
#include "core/discovery.h"
#include "core/game_object.h"
#include "core/input.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/utf16.h"

namespace tiltaim {

PersonalNetworkManager::State& PersonalNetworkManager::state(Runtime& runtime) {
  return runtime.state<State>();
}

PersonalNetworkManager::State& PersonalNetworkManager::state() {
  return Runtime::current_state<State>();
}

void PersonalNetworkManager::on_wake() {
  // Only managers that stay count: two woken in one batch must not both leave.
  for (const auto& c : game_object().components()) {
    auto* other = dynamic_cast<PersonalNetworkManager*>(c.get());
    if (other && other != this && other->woken() && !other->removed_) {
      removed_ = true;
      // Disabled at once so it never starts or updates before the destruction at frame end.
      set_enabled(false);
      game_object().runtime().destroy(*this);
      break;
    }
  }
  if (build_role() == BuildRole::Phone) state(game_object().runtime()).ServerDesign = false;
}

void PersonalNetworkManager::on_start() {
  State& s = state(game_object().runtime());
  s.discovery = platform().discovery;
  if (s.discovery) {
    s.discovery->set_key(BroadcastKey);
    const AppServices* app = platform().app;
    s.discovery->set_data(encode_utf16le(app ? app->device_name() : std::string()));
  }
  s.ComponentStarted = true;
}

void PersonalNetworkManager::on_update() {
  // Real time: the mini-game stops scaled time while paused, and discovery and the server must
  // keep being restored meanwhile.
  currentTimer += game_object().runtime().time().unscaled_delta_s;
  if (currentTimer > kCheckInterval_s) {
    currentTimer = 0.0f;
    start_routine(CheckBroadcast(Reset::IfStopped));
    start_routine(CheckClientServerOpen(Reset::IfStopped));
  }
  // The phone's back key; the desktop leaves through its exit button only.
  const Input* input = platform().input;
  const bool server_design = state(game_object().runtime()).ServerDesign;
  if (!server_design && input && input->key_down(Key::Escape)) ManualDisconnect();
  if (!server_design) remember_connection_key();
  log_player_count();
}

void PersonalNetworkManager::remember_connection_key() {
  const NetworkLayer* network = platform().network;
  if (!network || !network->is_client_connected() || !network->server_identity()) return;
  state(game_object().runtime()).lastConnectionKey = network->server_identity()->fingerprint;
}

void PersonalNetworkManager::log_player_count() {
  // Compared by checked reference: a phone that leaves and another that joins in one frame
  // still differ, even when the new object reuses the old one's memory.
  const auto& players = NetworkPlayerManager::GetAllPlayerGameObject(game_object().runtime());
  const bool same = players.size() == logged_players_.size() &&
                    std::equal(players.begin(), players.end(), logged_players_.begin(),
                               [](const Ref<GameObject>& now, const Ref<GameObject>& logged) {
                                 return now.get() == logged.get();
                               });
  if (same) return;
  logged_players_ = players;
  const size_t n = players.size();
  log_info("player registry: " + std::to_string(n) + (n == 1 ? " player" : " players"));
}

void PersonalNetworkManager::on_application_pause(bool paused) {
  if (paused) return;
  start_routine(CheckBroadcast(Reset::Force));
  start_routine(CheckClientServerOpen(Reset::Force));
}

Routine PersonalNetworkManager::CheckBroadcast(Reset forceReset) {
  // The runtime's state outlives every routine the runtime runs.
  State& s = state();
  if (!s.ComponentStarted || !s.discovery) co_return;
  if (forceReset == Reset::IfStopped && s.discovery->running()) co_return;
  co_await next_frame();
  // Read afresh: another check may have restarted discovery meanwhile.
  Discovery* d = s.discovery;
  if (!d) co_return;
  if (d->running()) d->stop();
  // Each failure is one error line; the next periodic check tries again.
  if (const VoidResult ready = d->initialise(); !ready) {
    log_error(ready.error().message);
    co_return;
  }
  const VoidResult started = s.ServerDesign ? d->start_as_broadcaster() : d->start_as_listener();
  if (!started) log_error(started.error().message);
}

Routine PersonalNetworkManager::CheckClientServerOpen(Reset forceReset) {
  State& s = state(game_object().runtime());
  if (!s.ComponentStarted) co_return;
  NetworkLayer* network = platform().network;
  if (!network) co_return;
  if (s.ServerDesign) {
    if (forceReset == Reset::IfStopped && network->active()) co_return;
    co_await next_frame();
    // A request while the server runs keeps it and its phones as they are.
    NetworkLayer* n = platform().network;
    if (!n) co_return;
    if (const VoidResult started = n->start_server(); started) {
      s.server_start_failure.reset();
    } else {
      log_error(started.error().message);
      s.server_start_failure = started.error();
    }
  } else if (forceReset == Reset::Force) {
    network->stop_client();
  }
}

void PersonalNetworkManager::Connect(const std::string& ServerIp) {
  NetworkLayer* network = platform().network;
  if (!network) {
    log_error("cannot connect to " + ServerIp + ": this build has no networking layer installed");
    return;
  }
  if (network->active()) return;
  State& s = state();
  if (ServerIp != s.lastConnectionIp) s.lastConnectionKey.clear();
  s.lastConnectionIp = ServerIp;
  network->set_network_address(ServerIp);
  if (const VoidResult started = network->start_client(); !started)
    log_error(started.error().message);
}

void PersonalNetworkManager::ManualDisconnect() {
  Runtime& runtime = Runtime::current();
  UIConfirmationDisplay* banner = UIConfirmationDisplay::state(runtime)._instance.get();
  if (!banner) {
    // A leave must be confirmed; without a banner there is nothing to confirm it with.
    log_error(
        "leave request ignored: no confirmation banner is loaded to confirm it; every scene "
        "where the user can leave needs a UIConfirmationDisplay");
    return;
  }
  State& s = state(runtime);
  const std::string& scene = runtime.active_scene();
  const bool in_lobby = scene == kSceneLobby;
  textType text = textType::Exit;
  if (!s.ServerDesign)
    text = in_lobby ? textType::Exit : textType::Disco;
  else
    text = (in_lobby || scene == kSceneGame) ? textType::Exit : textType::Lobby;
  if (!banner->ConfirmationDisplay(text)) return;
  switch (text) {
    case textType::Exit:
      runtime.request_quit(0);
      break;
    case textType::Disco:
      s.lastConnectionIp.clear();
      s.lastConnectionKey.clear();
      if (NetworkLayer* network = platform().network) network->stop_client();
      break;
    case textType::Lobby:
      runtime.load_scene(kSceneGame);
      break;
  }
}

void PersonalNetworkManager::StopBroadcast() {
  const State& s = state();
  if (s.ServerDesign) return;
  if (s.discovery) s.discovery->stop();
}

}  // namespace tiltaim
