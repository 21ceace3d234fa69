/*
 * Raises the click event only while the button can accept clicks.
 */
#include "core/ui/button.h"

namespace tiltaim {

void Button::click() {
  if (!interactable || !is_active_and_enabled()) return;
  on_click.raise();
}

}  // namespace tiltaim
