/*
 * Switches the main menu between two panels by one stored preference, which is read again each
 * time the panels are set.
 */
#include "pc_ui/ui_server_menu.h"

#include "core/platform.h"
#include "core/preferences.h"

namespace tiltaim {

bool UIServerMenu::FirstStart() {
  const Preferences* prefs = platform().prefs;
  // Without a preference store, the answer is that this is a first start.
  return (prefs ? prefs->get_int(kFirstStartKey, 1) : 1) == 1;
}

void UIServerMenu::FirstStart(bool first_start) {
  if (Preferences* prefs = platform().prefs) prefs->set_int(kFirstStartKey, first_start ? 1 : 0);
}

void UIServerMenu::show_panel() {
  const bool first = FirstStart();
  if (GameObject* panel = _firstStartPanel.get()) panel->set_active(first);
  if (GameObject* panel = _normalPanel.get()) panel->set_active(!first);
}

void UIServerMenu::ButtonStartCubezap() {
  if (GameObject* question = _uiAskFullScreen.get()) question->set_active(true);
}

void UIServerMenu::ButtonPlayPro() {
  // Stored before show_panel(), which reads the value back to choose the panel.
  FirstStart(false);
  show_panel();
}

}  // namespace tiltaim
