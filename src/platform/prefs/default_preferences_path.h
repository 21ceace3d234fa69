#pragma once
// Where a role keeps its preferences when the user names no file.
// POSIX: $XDG_CONFIG_HOME/tiltaim/<role>.prefs, or ~/.config/tiltaim/<role>.prefs when
// XDG_CONFIG_HOME is unset, empty or relative (relative values are invalid by the XDG
// base-directory rules); the home folder comes from $HOME, else from the password database.
// Windows: %APPDATA%\tiltaim\<role>.prefs, the roaming application-data folder, from the APPDATA
// variable when it is absolute, else from the shell's known folder.
// Creates no folders.

#include <filesystem>
#include <string_view>

namespace tiltaim {

// Empty when no home folder can be found at all; the caller must then ask for a file.
std::filesystem::path default_preferences_path(std::string_view role);

}  // namespace tiltaim
