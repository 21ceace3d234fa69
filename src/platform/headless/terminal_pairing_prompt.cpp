#include "platform/headless/terminal_pairing_prompt.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <utility>

#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/net/same_pairing_request.h"

namespace tiltaim {
namespace {

constexpr const char* kAsk =
    "Type the six digits that the phone shows to accept it, or n to refuse: ";

}  // namespace

TerminalPairingPrompt::TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out)
    : network_(network), input_fd_(input_fd), out_(out) {}

void TerminalPairingPrompt::poll() {
  // Lines typed so far were typed for the request shown so far: answered before anything new
  // is shown.
  read_lines();
  const std::optional<PairingRequest> request = network_.pairing_request();
  if (request && !(shown_ && same_pairing_request(*request, *shown_)))
    show(*request, shown_.has_value());
  else if (!request && shown_)
    ended();
}

void TerminalPairingPrompt::show(const PairingRequest& request, bool replaced) {
  shown_ = request;
  if (replaced) say("\nThe request shown before has ended: another phone asks now.");
  std::fprintf(out_, "\nPhone \"%s\" (fingerprint %s) asks to pair with this desktop.\n%s",
               request.name.c_str(), short_fingerprint(request.fingerprint).c_str(), kAsk);
  std::fflush(out_);
}

void TerminalPairingPrompt::read_lines() {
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

void TerminalPairingPrompt::ended() {
  shown_.reset();
  say("\nThat pairing request is no longer waiting (answered elsewhere, timed out, or the phone "
      "left).");
}

void TerminalPairingPrompt::say(const char* text) {
  std::fprintf(out_, "%s\n", text);
  std::fflush(out_);
}

void TerminalPairingPrompt::answer(const std::string& line) {
  if (!shown_) return;  // typing with nothing asked
  std::string word;
  for (const char c : line)
    if (!std::isspace(static_cast<unsigned char>(c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::optional<PairingRequest> waiting = network_.pairing_request();
  if (!waiting) {
    ended();
    return;
  }
  if (!same_pairing_request(*waiting, *shown_)) {
    // poll() shows the new one next; this answer was not given to it.
    say("That answer was for a request that has ended; another phone asks now and nothing was "
        "accepted or refused.");
    return;
  }
  if (word.empty() || word == "n" || word == "no") {
    const PairingRequest refused = *std::exchange(shown_, std::nullopt);
    network_.refuse_pairing(refused.connection);
    say("Refused.");
    return;
  }
  if (word == shown_->code) {
    const PairingRequest accepted = *std::exchange(shown_, std::nullopt);
    network_.accept_pairing(accepted.connection);
    say("Accepted.");
    return;
  }
  std::fprintf(out_, "%s%s",
               word == "y" || word == "yes"
                   ? "Answering takes the code, not y: look at the phone. "
                   : "That is not the code of the phone that asks (nothing was refused). ",
               kAsk);
  std::fflush(out_);
}

}  // namespace tiltaim
