// What the terminal's keys do to the input, on every system: the POSIX side feeds the bytes a
// terminal sends, the Windows side presses and taps from the console's key events.
#include "platform/headless/terminal_keys.h"

namespace tiltaim {

namespace {

std::optional<Key> arrow_of(char code) {
  switch (code) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    default:
      return std::nullopt;
  }
}

}  // namespace

void TerminalKeys::feed(const char* bytes, int count, double t, Input& input) {
  for (int i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '\x1b') {
      // An arrow is ESC [ A..D (or ESC O A..D), Home ESC [ H (or ESC O H); a lone ESC is the
      // back key.
      // With Shift an arrow is ESC [ 1 ; 2 A..D: Shift is held with it, as long as the arrow.
      const bool shifted = i + 5 < count && bytes[i + 1] == '[' && bytes[i + 2] == '1' &&
                           bytes[i + 3] == ';' && bytes[i + 4] == '2';
      if (shifted) {
        const std::optional<Key> arrow = arrow_of(bytes[i + 5]);
        if (arrow) {
          press(Key::Shift, t, input);
          press(*arrow, t, input);
        }
        i += 5;
        continue;
      }
      if (i + 2 < count && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
        const char code = bytes[i + 2];
        if (code == 'H') tap(Key::Home, input);
        const std::optional<Key> arrow = arrow_of(code);
        if (arrow) press(*arrow, t, input);
        i += 2;
        continue;
      }
      tap(Key::Escape, input);
    } else if (c == ' ') {
      tap(Key::Space, input);
    } else if (c == '\n' || c == '\r') {
      tap(Key::Return, input);
    } else if (c == 'r' || c == 'R') {
      tap(Key::R, input);
    } else if (c == 'f' || c == 'F') {
      tap(Key::F, input);
    }
  }
}

void TerminalKeys::tap(Key key, Input& input) {
  input.press_key(key);
  input.release_key(key);
}

void TerminalKeys::press(Key key, double t, Input& input) {
  Held& h = held_[static_cast<int>(key)];
  if (!h.held) input.press_key(key);
  h.held = true;
  h.last_s = t;
}

void TerminalKeys::release_stale(double t, Input& input) {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    Held& h = held_[k];
    if (h.held && t - h.last_s >= config_.release_after_s) {
      h.held = false;
      input.release_key(static_cast<Key>(k));
    }
  }
}

}  // namespace tiltaim
