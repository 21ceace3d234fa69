#pragma once
// The desktop's pairing dialog (pc_ui/ui_pairing_dialog.h), built on a desktop canvas of any
// scene, so a phone can ask to pair while the desktop shows its menu or the mini-game; and the
// "Pair a phone" button that opens pairing, at the right end of a heading row.

namespace tiltaim {

class GameObject;
class Trackable;

void add_pairing_dialog(GameObject& canvas);
// `owner`: the button works while it lives.
void add_pair_a_phone_button(GameObject& heading_row, const Trackable& owner);

}  // namespace tiltaim
