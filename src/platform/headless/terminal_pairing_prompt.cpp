#include "platform/headless/terminal_pairing_prompt.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"

namespace tiltaim {

TerminalPairingPrompt::TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out)
    : network_(network), input_fd_(input_fd), out_(out) {}

void TerminalPairingPrompt::poll() {
  const std::optional<PairingRequest> request = network_.pairing_request();
  if (request && request->connection != shown_) {
    shown_ = request->connection;
    std::fprintf(out_,
                 "\nPhone \"%s\" (fingerprint %s) asks to pair with this desktop.\n"
                 "Its code is %s. Accept only if the phone shows the same code. Accept? [y/N] ",
                 request->name.c_str(), short_fingerprint(request->fingerprint).c_str(),
                 request->code.c_str());
    std::fflush(out_);
  }
  if (input_closed_) return;
  for (;;) {
    pollfd descriptor{input_fd_, POLLIN, 0};
    if (::poll(&descriptor, 1, 0) <= 0 || !(descriptor.revents & (POLLIN | POLLHUP))) return;
    char buffer[256];
    const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n <= 0) {
      input_closed_ = true;  // nobody is there to answer; requests time out
      return;
    }
    typed_.append(buffer, static_cast<std::size_t>(n));
    for (auto end = typed_.find('\n'); end != std::string::npos; end = typed_.find('\n')) {
      const std::string line = typed_.substr(0, end);
      typed_.erase(0, end + 1);
      answer(line);
    }
  }
}

void TerminalPairingPrompt::answer(const std::string& line) {
  std::string word;
  for (const char c : line)
    if (!std::isspace(static_cast<unsigned char>(c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (shown_ == 0) return;  // typing with nothing asked
  const ConnectionId request = std::exchange(shown_, 0);
  const bool accept = word == "y" || word == "yes";
  const bool still_waiting =
      accept ? network_.accept_pairing(request) : network_.refuse_pairing(request);
  if (!still_waiting) {
    std::fprintf(out_,
                 "That pairing request is no longer waiting (it timed out or the phone "
                 "left).\n");
    std::fflush(out_);
  }
}

}  // namespace tiltaim
