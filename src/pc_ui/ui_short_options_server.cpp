/*
 * Keeps the options bar in step with the pointer and the phones. The pause button only flips
 * GyroCalibrated on the local cursor; on_update reads that flag each frame and picks the icon, so
 * the two need no direct link. Whether any player is registered decides which status text is
 * enabled and which buttons can be pressed.
 */
#include "pc_ui/ui_short_options_server.h"

#include "app/scene_names.h"
#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "link/client_cursor.h"
#include "pc_ui/desktop_phones.h"
#include "pc_ui/phone_label.h"

namespace tiltaim {

void UIShortOptionsServer::on_start() {
  // The full-screen button is hidden only in the mini-game's scene; elsewhere it is left as the
  // scene set it.
  if (game_object().runtime().active_scene() != kSceneCubezap) return;
  if (GameObject* button = _buttonFullScreen.get()) button->set_active(false);
}

void UIShortOptionsServer::on_update() {
  // Without a local cursor the icon keeps its last picture, and a press on pause does nothing.
  if (const ClientCursor* current = ClientCursor::InstanceLocal())
    if (Image* image = _imagePausePlay.get())
      image->picture = current->GyroCalibrated ? _imagePause : _imagePlay;

  const bool connected = !NetworkPlayerManager::GetAllPlayerGameObject().empty();
  if (Text* text = _textPlayerStatusConnected.get()) {
    text->set_enabled(connected);
    // The text is built only while it is visible, and written only when it differs.
    if (connected)
      if (std::string now = ConnectedText(); text->text != now) text->text = std::move(now);
  }
  if (Text* text = _textPlayerStatusDisconnected.get()) text->set_enabled(!connected);
  // The buttons depend on a phone being there, not on the server running.
  for (const Ref<Button>& button : _buttonUnavailableWhenServerOffline)
    if (Button* b = button.get()) b->interactable = connected;
}

std::string UIShortOptionsServer::ConnectedText() const {
  Runtime& runtime = game_object().runtime();
  const DesktopPhones phones = DesktopPhones::of(runtime);
  const size_t count = phones.players.size();
  // Reads, for example, "1 phone connected", or "2 phones connected: NAME drives" when one of them
  // drives.
  std::string text =
      std::to_string(count) + (count == 1 ? " phone connected" : " phones connected");
  if (const GameObject* driving = phones.driving.get())
    text += ": " + phone_label(runtime, *driving) +
            (phones.stage == DrivingStage::Paused ? " is paused" : " drives");
  return text;
}

void UIShortOptionsServer::ButtonPause() {
  if (ClientCursor* current = ClientCursor::InstanceLocal())
    current->GyroCalibrated = !current->GyroCalibrated;
}

void UIShortOptionsServer::ButtonExit() {
  PersonalNetworkManager::ManualDisconnect();
}

void UIShortOptionsServer::ButtonFullScreen() {
  // Toggles from the display's present mode, so it is right also after something else changed it.
  if (Display* display = platform().display) display->set_full_screen(!display->full_screen());
}

}  // namespace tiltaim
