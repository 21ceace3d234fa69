/*
 * Puts the terminal on standard input into unbuffered, unechoed mode while the object lives; each
 * poll turns waiting bytes into key presses, all stamped with one time.
 */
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
    // With VMIN and VTIME 0 an idle terminal also reads as 0, but poll has just reported input, so
    // here 0 means the end.
    if (n == 0) ended_ = true;
    if (n <= 0) break;
    feed(bytes, static_cast<int>(n), t, input);
  }
  // After the reads, so a repeat that just came keeps its key held: last seen at 1.0 s, it goes
  // from 1.6 s by default.
  release_stale(t, input);
}

}  // namespace tiltaim
