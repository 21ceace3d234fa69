#include "platform/headless/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

static_assert(sizeof(termios) <= 64, "the saved terminal settings must fit");

}  // namespace

TerminalKeys::TerminalKeys(TerminalKeysConfig config) : config_(config) {
  if (!isatty(STDIN_FILENO)) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  std::memcpy(saved_, &saved, sizeof saved);
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // keep ISIG: Ctrl-C still stops
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
  if (!active_) return;
  termios saved{};
  std::memcpy(&saved, saved_, sizeof saved);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

int TerminalKeysWait::wait_descriptor() const {
  // A closed terminal stays readable forever; waiting on it would spin.
  return keys_.active() && !keys_.ended() ? STDIN_FILENO : -1;
}

void TerminalKeys::poll(Input& input) {
  if (!active_ || ended_) return;
  const double t = monotonic_now_s();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char bytes[64];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0) ended_ = true;
    if (n <= 0) break;
    feed(bytes, static_cast<int>(n), t, input);
  }
  release_stale(t, input);
}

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
