// Terminal keys: arrows are held while they repeat, other keys are taps.
#include <gtest/gtest.h>

#include "platform/headless/terminal_keys.h"

namespace tiltaim {
namespace {

TEST(TerminalKeys, ArrowsAreHeldWhileTheyRepeatAndOtherKeysAreTaps) {
  TerminalKeys keys;  // standard input is not a terminal under the test runner: only feed()
  Input input;
  keys.feed("\x1b[C", 3, 10.0, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_held(Key::Right));
  keys.feed("\x1b[C", 3, 10.4, input);  // an auto-repeat
  keys.release_stale(10.9, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_held(Key::Right)) << "0.5 s after the last repeat";
  keys.release_stale(11.1, input);
  input.begin_frame();
  EXPECT_FALSE(input.key_held(Key::Right));

  keys.feed("\x1b", 1, 12.0, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_down(Key::Escape));
  EXPECT_FALSE(input.key_held(Key::Escape)) << "a tap";
  keys.feed(" \x1bOA", 4, 12.1, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_down(Key::Space));
  EXPECT_TRUE(input.key_held(Key::Up));
}

TEST(TerminalKeys, AShiftedArrowHoldsShiftWithItAndHomeIsATap) {
  TerminalKeys keys;
  Input input;
  keys.feed("\x1b[1;2D", 6, 10.0, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_held(Key::Left));
  EXPECT_TRUE(input.key_held(Key::Shift));
  keys.release_stale(10.7, input);
  input.begin_frame();
  EXPECT_FALSE(input.key_held(Key::Left));
  EXPECT_FALSE(input.key_held(Key::Shift));
  keys.feed("\x1b[H", 3, 11.0, input);
  input.begin_frame();
  EXPECT_TRUE(input.key_down(Key::Home));
  EXPECT_FALSE(input.key_held(Key::Home));
}

}  // namespace
}  // namespace tiltaim
