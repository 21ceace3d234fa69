#include "desktop/server_cursor_select.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/display.h"
#include "core/game_object.h"
#include "core/local_pointer_watch.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/screen_layout.h"
#include "desktop/server_cursor_command.h"
#include "link/client_cursor.h"

namespace tiltaim {

ServerCursorSelect::State& ServerCursorSelect::state(Runtime& runtime) {
  return runtime.state<State>();
}

ServerCursorSelect::State& ServerCursorSelect::state() {
  return Runtime::current_state<State>();
}

std::optional<std::int32_t> ServerCursorSelect::FractionToPixel(float resolution_px,
                                                                float fraction) {
  const float pixel = resolution_px * fraction;
  if (std::isnan(pixel)) return std::nullopt;
  // Converting a float outside the target's range is undefined; 2^31 is exact in a float.
  constexpr float kTwoToThe31 = 2147483648.0f;
  if (pixel >= kTwoToThe31) return std::numeric_limits<std::int32_t>::max();
  if (pixel < -kTwoToThe31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(pixel);
}

std::optional<std::int32_t> ServerCursorSelect::FractionToPixel(float resolution_px, float fraction,
                                                                int origin_px) {
  const std::optional<std::int32_t> pixel = FractionToPixel(resolution_px, fraction);
  if (!pixel) return std::nullopt;
  const std::int64_t moved = static_cast<std::int64_t>(*pixel) + origin_px;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      moved, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool ServerCursorSelect::_mousePositionUpdate() const {
  return fresh_cursor() != nullptr;
}

const ClientCursor* ServerCursorSelect::fresh_cursor() const {
  const ClientCursor* current = state(game_object().runtime())._currentCursor.get();
  // A phone that has sent nothing yet has no position, even within 0.5 s of the desktop's start.
  if (!current || !current->HasMousePosition()) return nullptr;
  const float now_s = static_cast<float>(game_object().runtime().time().unscaled_time_s);
  return current->_lastTimeUpdateMousePos > now_s - kFreshness_s ? current : nullptr;
}

void ServerCursorSelect::on_start() {
  Runtime& runtime = game_object().runtime();
  if (!PersonalNetworkManager::state(runtime).ServerDesign) {
    game_object().set_active(false);
    return;
  }
  if (Display* display = platform().display) display->set_full_screen(false);
  if (const Preferences* prefs = platform().prefs)
    gate_.set_yield_s(prefs->get_float(kLocalMouseYieldKey, kDefaultLocalMouseYield_s));
  ReadScreen();
  NetworkPlayerManager::State& players = NetworkPlayerManager::state(runtime);
  players.ConnectedPlayerCallback.subscribe(
      *this, [this](GameObject* player) { OnPlayerConnected(player); });
  // A handler of the class, not of this selector, subscribed once more at every start; it lasts
  // as long as the registry (the runtime). Its repeated runs find the leaving phone no longer
  // current and do nothing.
  players.DisconectedPlayerCallback.subscribe(&OnPlayerDisconnected);
  TakePresentPlayers();
}

namespace {

int monitor_choice() {
  const Preferences* prefs = platform().prefs;
  return prefs ? prefs->get_int(ServerCursorSelect::kMonitorKey, 0) : 0;
}

}  // namespace

void ServerCursorSelect::ReadScreen() {
  monitor_choice_ = monitor_choice();
  ScreenLayout* layout = platform().screen_layout;
  if (!layout) {
    const Display* display = platform().display;
    if (!display) {
      log_error(
          "ServerCursorSelect: no display service is installed, so the desktop's resolution is "
          "unknown and the cursor is not moved");
      return;
    }
    const Resolution res = display->current_resolution();
    screenResX = static_cast<float>(res.width_px);
    screenResY = static_cast<float>(res.height_px);
    screenLeftPx = screenTopPx = 0;
    tell_phones_monitor_size();
    return;
  }
  Result<std::vector<Monitor>> monitors = layout->monitors();
  if (!monitors || monitors->empty()) {
    // The last size read stays in use; the next change of layout tries again.
    log_error("ServerCursorSelect: cannot read the desktop's monitors: " +
              (monitors ? std::string("none is active") : monitors.message()));
    return;
  }
  const std::vector<Monitor>& all = *monitors;
  const Monitor* chosen = nullptr;
  if (monitor_choice_ >= 1 && monitor_choice_ <= static_cast<int>(all.size())) {
    chosen = &all[static_cast<size_t>(monitor_choice_ - 1)];
  } else {
    if (monitor_choice_ != 0)
      log_warning("Monitor " + std::to_string(monitor_choice_) +
                  " does not exist (this desktop has " + std::to_string(all.size()) +
                  "); the phones aim at the primary monitor");
    const auto primary =
        std::find_if(all.begin(), all.end(), [](const Monitor& m) { return m.primary; });
    chosen = primary != all.end() ? &*primary : &all.front();
  }
  screenResX = static_cast<float>(chosen->width_px);
  screenResY = static_cast<float>(chosen->height_px);
  screenLeftPx = chosen->x_px;
  screenTopPx = chosen->y_px;
  tell_phones_monitor_size();
  // The same aim lands elsewhere now: the phone moves the cursor there even lying still.
  gate_.restart();
  log_info("the phones aim at a monitor of " + std::to_string(chosen->width_px) + "x" +
           std::to_string(chosen->height_px) + " at " + std::to_string(chosen->x_px) + "," +
           std::to_string(chosen->y_px));
}

void ServerCursorSelect::tell_phones_monitor_size() const {
  const auto whole = [](float px) {
    return px >= 1.0f && px < 4.0e9f ? static_cast<std::uint32_t>(px) : std::uint32_t{0};
  };
  ClientCursor::AimedMonitorSize(game_object().runtime(), whole(screenResX), whole(screenResY));
}

void ServerCursorSelect::TakePresentPlayers() {
  // Phones registered before this start (one that connected in the frame between the scene's
  // load and this start, or any while no selector lived) raised their event to nobody. Each gets
  // this selector's back-link, as a connection now would; the newest drives unless a phone that
  // is still connected already does (a selector started again keeps the current one).
  Runtime& runtime = game_object().runtime();
  Ref<ClientCursor>& driving = state(runtime)._currentCursor;
  const ClientCursor* current = driving.get();
  ClientCursor* newest = nullptr;
  for (const Ref<GameObject>& player : NetworkPlayerManager::GetAllPlayerGameObject(runtime)) {
    ClientCursor* cursor = player ? player->get_component<ClientCursor>() : nullptr;
    if (!cursor) continue;
    link(*cursor);
    newest = cursor;
  }
  if (!current && newest) driving = Ref<ClientCursor>(newest);
}

void ServerCursorSelect::OnPlayerConnected(GameObject* player) {
  ClientCursor* cursor = player ? player->get_component<ClientCursor>() : nullptr;
  state(game_object().runtime())._currentCursor = Ref<ClientCursor>(cursor);
  if (cursor) link(*cursor);
}

void ServerCursorSelect::HandOver(ClientCursor& cursor) {
  Ref<ClientCursor>& driving = state(game_object().runtime())._currentCursor;
  if (driving.get() == &cursor) return;
  driving = Ref<ClientCursor>(&cursor);
  log_info("a phone asked for the pointer and drives it now");
}

void ServerCursorSelect::link(ClientCursor& cursor) {
  // A phone linked for the first time drives until the options bar pauses it; one that a
  // selector starting again links anew keeps its pause.
  if (!cursor.ServerOnlyServerCursorSelect_) cursor.GyroCalibrated = true;
  cursor.ServerOnlyServerCursorSelect_ = Ref<ServerCursorSelect>(this);
}

ServerCursorCommand* ServerCursorSelect::CommandFor(const ClientCursor& cursor) const {
  return cursor.GyroCalibrated ? _serverCursorCommand.get() : nullptr;
}

void ServerCursorSelect::OnPlayerDisconnected(GameObject* player) {
  // Compared by object: the leaving cursor may already be on its way out of its object.
  if (!player) return;
  Runtime& runtime = player->runtime();
  Ref<ClientCursor>& driving = state(runtime)._currentCursor;
  ClientCursor* current = driving.get();
  if (!current || &current->game_object() != player) return;
  current->ServerOnlyServerCursorSelect_.reset();
  driving.reset();
  const auto& players = NetworkPlayerManager::GetAllPlayerGameObject(runtime);
  if (players.empty()) return;
  // The oldest connection still present; its back-link was set when it connected.
  GameObject* oldest = players.front().get();
  driving = Ref<ClientCursor>(oldest ? oldest->get_component<ClientCursor>() : nullptr);
}

void ServerCursorSelect::on_update() {
  // A stale size after a change of resolution would leave part of the screen out of reach.
  ScreenLayout* layout = platform().screen_layout;
  if ((layout && layout->layout_changed()) || monitor_choice() != monitor_choice_) ReadScreen();
  MoveCursor();
}

void ServerCursorSelect::PositionArrived(const ClientCursor& cursor) {
  if (state(game_object().runtime())._currentCursor.get() == &cursor) MoveCursor();
}

namespace {

void log_hold(PointerHold hold) {
  switch (hold) {
    case PointerHold::LocalMouse:
      log_info("the local mouse has the pointer: the phones wait until it rests and they turn");
      break;
    case PointerHold::PhoneAtRest:
      log_info("the driving phone lies still: it moves the pointer again when it turns");
      break;
    case PointerHold::None:
      log_info("the driving phone moves the pointer again");
      break;
  }
}

}  // namespace

void ServerCursorSelect::MoveCursor() {
  Runtime& runtime = game_object().runtime();
  const double now_s = runtime.time().unscaled_time_s;
  // Read whether a phone drives or not, so a move of the mouse long before a phone drives does
  // not count later.
  if (LocalPointerWatch* watch = platform().pointer_watch; watch && watch->take_local_motion())
    gate_.local_motion(now_s);
  PointerHold& hold = state(runtime).pointerHold;
  const ClientCursor* current = fresh_cursor();
  if (!current) {
    hold = PointerHold::None;
    return;
  }
  if (gated_cursor_.get() != current) {
    gated_cursor_ = state(runtime)._currentCursor;
    gate_.restart();
  }
  const bool allowed =
      gate_.allows(current->_currentMousePosPercentX, current->_currentMousePosPercentY, now_s);
  const PointerHold was = std::exchange(hold, gate_.hold(now_s));
  if (hold != was) log_hold(hold);
  if (!allowed) return;
  ServerCursorCommand* command = CommandFor(*current);
  if (!command || screenResX <= 0.0f || screenResY <= 0.0f) return;
  const auto x = FractionToPixel(screenResX, current->_currentMousePosPercentX, screenLeftPx);
  const auto y = FractionToPixel(screenResY, current->_currentMousePosPercentY, screenTopPx);
  if (x && y) command->MousePosition(*x, *y);
}

}  // namespace tiltaim
