// Decoding of mouse_event flags for the X11 and uinput backends.
#include <gtest/gtest.h>

#include <vector>

#include "core/mouse_injector.h"
#include "desktop/mouse_event_flags.h"
#include "platform/inject/button_transitions.h"

namespace tiltaim {
namespace {

// Checks how button_transitions turns a mouse_event bit mask into an ordered list of presses and
// releases, or rejects the whole mask with NotSupportedError. The bits helper converts a flag to
// the plain int that the function takes, which also lets the tests combine flags. The second
// argument is the backend name that ends up in the error text.
constexpr int bits(MouseEventFlags f) {
  return static_cast<int>(f);
}

TEST(ButtonTransitions, EachButtonFlagIsItsOwnTransition) {
  const struct {
    MouseEventFlags flag;
    ButtonTransition transition;
  } cases[] = {
      {MouseEventFlags::LEFTDOWN, {MouseButton::Left, ButtonAction::Press}},
      {MouseEventFlags::LEFTUP, {MouseButton::Left, ButtonAction::Release}},
      {MouseEventFlags::RIGHTDOWN, {MouseButton::Right, ButtonAction::Press}},
      {MouseEventFlags::RIGHTUP, {MouseButton::Right, ButtonAction::Release}},
      {MouseEventFlags::MIDDLEDOWN, {MouseButton::Middle, ButtonAction::Press}},
      {MouseEventFlags::MIDDLEUP, {MouseButton::Middle, ButtonAction::Release}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(bits(c.flag));
    EXPECT_EQ(button_transitions(bits(c.flag), "test"),
              std::vector<ButtonTransition>{c.transition});
  }
}

TEST(ButtonTransitions, CombinedFlagsFollowTheWindowsOrder) {
  // The flags are combined in a shuffled order to show that the result follows the bit values: 2,
  // 4, 8 and 64 give left press, left release, right press, middle release.
  const int all = bits(MouseEventFlags::MIDDLEUP) | bits(MouseEventFlags::LEFTUP) |
                  bits(MouseEventFlags::RIGHTDOWN) | bits(MouseEventFlags::LEFTDOWN);
  EXPECT_EQ(button_transitions(all, "test"),
            (std::vector<ButtonTransition>{{MouseButton::Left, ButtonAction::Press},
                                           {MouseButton::Left, ButtonAction::Release},
                                           {MouseButton::Right, ButtonAction::Press},
                                           {MouseButton::Middle, ButtonAction::Release}}));
  // An empty mask is valid and gives no transitions, not an error.
  EXPECT_TRUE(button_transitions(0, "test").empty());
}

TEST(ButtonTransitions, OtherBitsAreRefusedWholeNamingTheBits) {
  // Only the bits that are not button flags are reported. For -1 all 32 bits are set; taking away
  // the six button bits, 0x7E together, leaves 0xFFFFFF81.
  const struct {
    int flags;
    const char* bits_text;
  } cases[] = {
      {bits(MouseEventFlags::MOVE), "0x1"},
      {bits(MouseEventFlags::MOVE) | bits(MouseEventFlags::ABSOLUTE), "0x8001"},
      {bits(MouseEventFlags::LEFTDOWN) | 0x0800, "0x800"},  // a press with the wheel bit
      {-1, "0xFFFFFF81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    try {
      button_transitions(c.flags, "xtest");
      ADD_FAILURE() << "no error";
    } catch (const NotSupportedError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("mouse_event is not supported here: the xtest injector", 0), 0u) << what;
      // The closing semicolon is part of the search, so an expected 0x1 cannot match a longer
      // number such as 0x10.
      EXPECT_NE(what.find(std::string("flag bits ") + c.bits_text + ";"), std::string::npos)
          << what;
    }
  }
}

}  // namespace
}  // namespace tiltaim
