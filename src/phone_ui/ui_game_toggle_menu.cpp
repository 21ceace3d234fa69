#include "phone_ui/ui_game_toggle_menu.h"

#include "core/game_object.h"
#include "core/ui/toggle.h"
#include "link/client_cursor.h"
#include "phone_ui/fire_trigger.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim {

Toggle* UIGameToggleMenu::toggle() const {
  return game_object().get_component<Toggle>();
}

void UIGameToggleMenu::on_start() {
  if (const Toggle* t = toggle()) ToggleMenu(t->is_on());
}

void UIGameToggleMenu::ToggleMenu(bool isMenu) {
  const ClientCursor* local = ClientCursor::InstanceLocal();
  if (!local) return;
  if (local->GyroCalibrated || isMenu) {
    // The menu goes first, so the carousel's indicators see the new mode.
    if (GameObject* menu = Menu.get()) menu->set_active(isMenu);
    if (GameObject* game = Game.get()) game->set_active(!isMenu);
    if (UIGameClientScreen* carousel = UIGameClientScreen::Instance()) carousel->CurrentScreen(0);
    return;
  }
  // Back on without a second notification, so the carousel stays on the screen it shows.
  if (Toggle* t = toggle()) t->set_is_on_without_notify(true);
  fire_trigger(blink.get(), "Blink");
}

}  // namespace tiltaim
