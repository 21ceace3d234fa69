/*
 * Two button handlers that act at once: one loads the lobby scene, the other wipes the stored
 * preferences if the platform supplies them.
 */
#include "app/ui_debug.h"

#include "app/scene_names.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"

namespace tiltaim {

void UIDebug::ButtonDebug() {
  game_object().runtime().load_scene(kSceneLobby);
}

void UIDebug::ButtonDebugRAZ() {
  if (Preferences* prefs = platform().prefs) prefs->delete_all();
}

}  // namespace tiltaim
