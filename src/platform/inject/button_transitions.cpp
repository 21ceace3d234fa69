/*
 * Splits a mouse_event flag word into button presses and releases by walking a table of known
 * bits. Flags are checked against the whole table before anything is collected, so the caller gets
 * a complete list or an exception.
 */
#include "platform/inject/button_transitions.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/mouse_injector.h"

namespace tiltaim {
namespace {

struct FlagBit {
  int bit;
  ButtonTransition transition;
};

// The Windows mouse-event bits, lowest first, which is the order Windows acts on them.
constexpr std::array<FlagBit, 6> kButtonBits = {{
    {0x0002, {MouseButton::Left, ButtonAction::Press}},
    {0x0004, {MouseButton::Left, ButtonAction::Release}},
    {0x0008, {MouseButton::Right, ButtonAction::Press}},
    {0x0010, {MouseButton::Right, ButtonAction::Release}},
    {0x0020, {MouseButton::Middle, ButtonAction::Press}},
    {0x0040, {MouseButton::Middle, ButtonAction::Release}},
}};

}  // namespace

std::vector<ButtonTransition> button_transitions(int flags, std::string_view backend) {
  int known = 0;
  for (const FlagBit& b : kButtonBits) known |= b.bit;
  // For flags 0x0003 the left press is known but 0x0001 remains, so the whole call is refused and
  // the message names 0x1.
  if (const int other = flags & ~known; other != 0) {
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%X", static_cast<unsigned>(other));
    throw NotSupportedError(
        "mouse_event", "the " + std::string(backend) + " injector cannot inject flag bits " + bits +
                           "; it injects the left, right and middle button bits, " +
                           "and cursor moves go through SetCursorPos");
  }
  std::vector<ButtonTransition> out;
  // Table order sets the result order: 0x0006 gives left press, then left release.
  for (const FlagBit& b : kButtonBits)
    if (flags & b.bit) out.push_back(b.transition);
  return out;
}

}  // namespace tiltaim
