#pragma once
// Decoding of the button bits of a mouse_event call, for the backends that are not Windows.

#include <string_view>
#include <vector>

namespace tiltaim {

enum class MouseButton { Left, Right, Middle };
enum class ButtonAction { Press, Release };

struct ButtonTransition {
  MouseButton button;
  ButtonAction action;
  friend bool operator==(const ButtonTransition&, const ButtonTransition&) = default;
};

// The transitions that `flags` asks for, in the order Windows performs them: left, right,
// middle, each press before its release. Zero flags give none. Any other bit (a move, the
// absolute flag, the wheel...) throws NotSupportedError naming mouse_event and `backend`,
// so that a call is either injected whole or not at all.
std::vector<ButtonTransition> button_transitions(int flags, std::string_view backend);

}  // namespace tiltaim
