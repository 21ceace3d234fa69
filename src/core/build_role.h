#pragma once
// Which build this process is: `tiltaim desktop` is the desktop build, `tiltaim phone` the phone
// build. The command line's role is a BuildRole; main sets it once, before the first frame.
//
// Two flags answer two questions, and each is used only for its own:
// - build_role(): which program runs here, fixed for the whole process. The platform side asks
//   it: which backends main picks, the window's size and the theme, the preference file's name,
//   which scene objects exist only in one build, and whether the connection manager clears the
//   role flag when it wakes.
// - PersonalNetworkManager's ServerDesign: the components' role flag (held by the runtime), true
//   when the runtime starts and cleared by the phone build's connection manager when it wakes.
//   Every component that belongs to one role tests it (the cursor driver, NetworkAutoHide, the
//   connection manager, the guide), never build_role(), so that a component behaves the same
//   whether it woke before or after the flag was cleared, as the role flag itself says.

#include <string_view>

namespace tiltaim {

enum class BuildRole { Desktop, Phone };

BuildRole build_role();
void set_build_role(BuildRole role);

// "desktop" or "phone", as the command line spells it.
constexpr std::string_view role_name(BuildRole role) {
  return role == BuildRole::Desktop ? "desktop" : "phone";
}

}  // namespace tiltaim
