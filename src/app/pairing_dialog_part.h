#pragma once
// The desktop's pairing dialog (pc_ui/ui_pairing_dialog.h), built on a desktop canvas of any
// scene, so a phone can ask to pair while the desktop shows its menu or the mini-game.

namespace tiltaim {

class GameObject;

void add_pairing_dialog(GameObject& canvas);

}  // namespace tiltaim
