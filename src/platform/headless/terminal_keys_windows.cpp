// The Windows console's side of terminal_keys.h: the console reports key presses and releases
// as events (ReadConsoleInputW), so no terminal mode is changed and nothing is given back, and
// an arrow is released when its key is, not after its repeats stop.
#include <windows.h>

#include "core/monotonic_clock.h"
#include "platform/headless/terminal_keys.h"

namespace tiltaim {

TerminalKeys::TerminalKeys(TerminalKeysConfig config) : config_(config) {
  DWORD mode = 0;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  active_ = in != INVALID_HANDLE_VALUE && in != nullptr && GetConsoleMode(in, &mode);
}

TerminalKeys::~TerminalKeys() = default;

int TerminalKeysWait::wait_descriptor() const {
  // The frame loop's wait takes sockets and window messages; the console is read each frame.
  return -1;
}

void TerminalKeys::poll(Input& input) {
  if (!active_ || ended_) return;
  const double t = monotonic_now_s();
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in, &waiting)) {
      ended_ = true;
      break;
    }
    if (waiting == 0) break;
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(in, records, waiting < 64 ? waiting : 64, &read)) {
      ended_ = true;
      break;
    }
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      feed_console_key(key.wVirtualKeyCode, key.bKeyDown,
                       (key.dwControlKeyState & SHIFT_PRESSED) != 0, t, input);
    }
  }
  release_stale(t, input);
}

void TerminalKeys::feed_console_key(int virtual_key, bool down, bool shift, double t,
                                    Input& input) {
  std::optional<Key> arrow;
  switch (virtual_key) {
    case VK_UP:
      arrow = Key::Up;
      break;
    case VK_DOWN:
      arrow = Key::Down;
      break;
    case VK_LEFT:
      arrow = Key::Left;
      break;
    case VK_RIGHT:
      arrow = Key::Right;
      break;
    default:
      break;
  }
  if (arrow) {
    if (down) {
      if (shift) press(Key::Shift, t, input);
      press(*arrow, t, input);
      return;
    }
    for (const Key released : {*arrow, Key::Shift}) {
      Held& h = held_[static_cast<int>(released)];
      if (!h.held) continue;
      h.held = false;
      input.release_key(released);
    }
    return;
  }
  if (!down) return;
  switch (virtual_key) {
    case VK_HOME:
      tap(Key::Home, input);
      break;
    case VK_ESCAPE:
      tap(Key::Escape, input);
      break;
    case VK_SPACE:
      tap(Key::Space, input);
      break;
    case VK_RETURN:
      tap(Key::Return, input);
      break;
    case 'R':
      tap(Key::R, input);
      break;
    case 'F':
      tap(Key::F, input);
      break;
    default:
      break;
  }
}

}  // namespace tiltaim
