// Runs under Wine (or on Windows): the terminal's keys from the Windows console's key events.
// An arrow is held from its press to its release, Shift with it when it was held, and the other
// keys are taps. Exit code 0 when every check holds; each failure is printed.
#include <windows.h>

#include "check_support.h"
#include "core/input.h"
#include "platform/headless/terminal_keys.h"

using namespace tiltaim;
using checks::check;

int main() {
  // Standard input is no console under the check runner, so the keys stay inactive and only
  // the events fed here count.
  TerminalKeys keys;
  Input input;
  keys.feed_console_key(VK_RIGHT, true, false, 10.0, input);
  keys.feed_console_key(VK_RIGHT, true, false, 10.5, input);  // an auto-repeat
  keys.release_stale(11.0, input);
  input.begin_frame();  // what was fed takes effect as a frame begins
  check(input.key_held(Key::Right), "an arrow repeating is held");
  keys.feed_console_key(VK_RIGHT, false, false, 11.05, input);
  input.begin_frame();
  check(!input.key_held(Key::Right), "and released with its key, not after its repeats stop");

  keys.feed_console_key(VK_LEFT, true, true, 12.0, input);
  input.begin_frame();
  check(input.key_held(Key::Left) && input.key_held(Key::Shift), "Shift is held with an arrow");
  keys.feed_console_key(VK_LEFT, false, true, 12.1, input);
  input.begin_frame();
  check(!input.key_held(Key::Left) && !input.key_held(Key::Shift), "and let go with it");

  keys.feed_console_key(VK_ESCAPE, true, false, 13.0, input);
  keys.feed_console_key(VK_ESCAPE, false, false, 13.01, input);
  keys.feed_console_key('R', true, false, 13.02, input);
  input.begin_frame();
  check(input.key_down(Key::Escape) && !input.key_held(Key::Escape) && input.key_down(Key::R),
        "Escape and R are taps: down this frame, not held");
  return checks::result();
}
