/*
 * Blanks the Text on its own object at start; without one nothing happens.
 */
#include "app/ui_version.h"

#include "core/game_object.h"
#include "core/ui/text.h"

namespace tiltaim {

void UIVersion::on_start() {
  if (Text* label = game_object().get_component<Text>()) label->text.clear();
}

}  // namespace tiltaim
