#pragma once
// Each subsystem adds its objects to the scenes that hold them; scenes.cpp calls these in this
// order when a scene is built. Each function looks at `scene` and adds nothing to scenes it has
// no part in.

#include <string_view>

namespace tiltaim {

class Runtime;

// Shell: the press-twice banner, version and web-site labels, debug buttons.
void add_shell_objects(Runtime& runtime, std::string_view scene);
// Connection: the connection manager (kept across scenes), reconnect, server browser.
void add_connection_objects(Runtime& runtime, std::string_view scene);
// Pointer road: the desktop's cursor selector and injection component.
void add_cursor_objects(Runtime& runtime, std::string_view scene);
// Phone screens: the server browser in the lobby, the controller in the game.
void add_phone_ui_objects(Runtime& runtime, std::string_view scene);
// Desktop screens: the options bar, connection card, main menu and its dialogs.
void add_pc_ui_objects(Runtime& runtime, std::string_view scene);
// Mini-game: the play field, its camera, the shooter, the display and the menu ("Cubezap").
void add_minigame_objects(Runtime& runtime, std::string_view scene);

}  // namespace tiltaim
