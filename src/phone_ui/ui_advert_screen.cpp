/*
 * Asks the carousel singleton to remove this object's screen on waking; without a carousel it only
 * logs.
 */
#include "phone_ui/ui_advert_screen.h"

#include "core/log.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim {

void UIAdvertScreen::on_wake() {
  log_info("advert screen withdrawn: no advertising service");
  if (UIGameClientScreen* carousel = UIGameClientScreen::Instance())
    carousel->RemoveScreen(game_object());
}

}  // namespace tiltaim
