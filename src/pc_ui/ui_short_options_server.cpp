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

namespace tiltaim {

void UIShortOptionsServer::on_start() {
  if (game_object().runtime().active_scene() != kSceneCubezap) return;
  if (GameObject* button = _buttonFullScreen.get()) button->set_active(false);
}

void UIShortOptionsServer::on_update() {
  if (const ClientCursor* current = ClientCursor::InstanceLocal())
    if (Image* image = _imagePausePlay.get())
      image->picture = current->GyroCalibrated ? _imagePause : _imagePlay;

  const bool connected = !NetworkPlayerManager::GetAllPlayerGameObject().empty();
  if (Text* text = _textPlayerStatusConnected.get()) text->set_enabled(connected);
  if (Text* text = _textPlayerStatusDisconnected.get()) text->set_enabled(!connected);
  for (const Ref<Button>& button : _buttonUnavailableWhenServerOffline)
    if (Button* b = button.get()) b->interactable = connected;
}

void UIShortOptionsServer::ButtonPause() {
  if (ClientCursor* current = ClientCursor::InstanceLocal())
    current->GyroCalibrated = !current->GyroCalibrated;
}

void UIShortOptionsServer::ButtonExit() {
  PersonalNetworkManager::ManualDisconnect();
}

void UIShortOptionsServer::ButtonFullScreen() {
  if (Display* display = platform().display) display->set_full_screen(!display->full_screen());
}

}  // namespace tiltaim
