/*
 * Drains a descriptor in 256-byte reads, asking poll with a zero timeout before each one.
 */
#include "platform/headless/terminal_input.h"

#include <poll.h>
#include <unistd.h>

namespace tiltaim {

TerminalInput::TerminalInput(int input_fd) : fd_(input_fd) {}

TerminalInput::~TerminalInput() = default;

bool TerminalInput::read_available(std::string& out) {
  if (ended_) return false;
  for (;;) {
    pollfd descriptor{fd_, POLLIN, 0};
    // A hang-up passes too, so that the read can return 0 and end the input.
    if (::poll(&descriptor, 1, 0) <= 0 || !(descriptor.revents & (POLLIN | POLLHUP))) return true;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace tiltaim
