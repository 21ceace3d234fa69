/*
 * Subscribes one click handler per button at start; each captures its own index by value but reads
 * OnClicButton at click time, so a handler assigned later still takes effect.
 */
#include "phone_ui/arcade_stick.h"

#include <vector>

#include "core/game_object.h"
#include "core/ui/button.h"

namespace tiltaim {

void ArcadeStick::on_start() {
  std::vector<Button*> buttons;
  game_object().get_components_in_children(buttons);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    buttons[i]->on_click.subscribe(*this, [this, index] { OnClicButton(index); });
  }
}

}  // namespace tiltaim
