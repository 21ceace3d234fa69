/*
 * Either answer hides the panel this component sits on; only yes goes on to load the mini-game,
 * which it does even without a display.
 */
#include "pc_ui/ui_ask_full_screen.h"

#include "app/scene_names.h"
#include "core/display.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/runtime.h"

namespace tiltaim {

void UIAskFullScreen::ButtonYes() {
  if (Display* display = platform().display) display->set_full_screen(true);
  game_object().set_active(false);
  game_object().runtime().load_scene(kSceneCubezap);
}

void UIAskFullScreen::ButtonNo() {
  game_object().set_active(false);
}

}  // namespace tiltaim
