/*
 * Runs a question-and-answer loop over a terminal, driven once per frame by poll(). Each poll
 * first turns finished input lines into answers, then asks the network layer for its current
 * requests and prints whatever differs from the last list. shown_ ties the two halves together:
 * show() fills it, answer() matches codes against it and empties it once a decision is made, and
 * ended() empties it when the requests vanish by themselves. Because an answer empties it first,
 * the comparison that follows does not report the answered requests as lost.
 */
#include "platform/headless/terminal_pairing_prompt.h"

#include <cctype>
#include <cmath>

#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/net/phone_label.h"
#include "core/net/same_pairing_request.h"

namespace tiltaim {
namespace {

constexpr const char* kAsk =
    "Type the six digits that your phone shows to pair it, or n to refuse them all: ";

// Order counts: the same requests in another order are a changed list, since the printed numbers
// follow the order.
bool same_list(const std::vector<PairingRequest>& a, const std::vector<PairingRequest>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_pairing_request(a[i], b[i])) return false;
  return true;
}

// Cuts at the last colon, so host:4000 becomes host and colons inside the host part stay.
std::string host_of(const std::string& address) {
  const size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

TerminalPairingPrompt::TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out)
    : network_(network), input_(input_fd), out_(out) {}

void TerminalPairingPrompt::poll() {
  // Lines typed so far were typed for the requests shown so far: answered before anything new
  // is shown.
  read_lines();
  const bool open = network_.pairing_open();
  if (open && !open_)
    std::fprintf(out_,
                 "\nPairing is open for %.0f s: on the phone, open tiltaim and tap this "
                 "computer's name.\n",
                 std::ceil(network_.pairing_left_s()));
  const std::vector<PairingRequest> requests = network_.pairing_requests();
  // shown_ is still filled here only if no answer settled the old list, so requests left over
  // after an answer are listed afresh without the line about a change.
  if (!requests.empty() && !same_list(requests, shown_))
    show(requests, !shown_.empty());
  else if (requests.empty() && !shown_.empty())
    ended();
  if (!open && open_) say("Pairing closed; type pair to open it again.");
  open_ = open;
  std::fflush(out_);
}

void TerminalPairingPrompt::show(const std::vector<PairingRequest>& requests, bool replaced) {
  if (replaced) say("\nThe list of phones asking changed:");
  shown_ = requests;
  std::vector<NamedPhone> in_view;
  for (const PairingRequest& r : requests) in_view.push_back({r.name, r.fingerprint});
  std::fprintf(out_, "\n%s asks to pair with this desktop:\n",
               requests.size() == 1 ? "A phone" : "Several phones");
  for (size_t i = 0; i < requests.size(); ++i)
    std::fprintf(out_, "  %zu. Phone \"%s\" at %s (fingerprint %s)\n", i + 1,
                 phone_label({requests[i].name, requests[i].fingerprint}, in_view).c_str(),
                 host_of(requests[i].address).c_str(),
                 short_fingerprint(requests[i].fingerprint).c_str());
  std::fputs(kAsk, out_);
  std::fflush(out_);
}

void TerminalPairingPrompt::read_lines() {
  if (input_closed_) return;
  // Once the input ends nobody is there to answer; requests time out. A last line without its
  // end is never answered.
  if (!input_.read_available(typed_)) input_closed_ = true;
  // One read can bring several lines or part of one: 123 now and 456 with its newline later join
  // into one code. Each line leaves typed_ before it is answered.
  for (auto end = typed_.find('\n'); end != std::string::npos; end = typed_.find('\n')) {
    const std::string line = typed_.substr(0, end);
    typed_.erase(0, end + 1);
    answer(line);
  }
}

void TerminalPairingPrompt::ended() {
  shown_.clear();
  say("\nThe requests listed are no longer waiting (answered elsewhere, timed out, pairing closed, "
      "or the phone left).");
}

void TerminalPairingPrompt::say(const char* text) {
  std::fprintf(out_, "%s\n", text);
  std::fflush(out_);
}

bool TerminalPairingPrompt::waiting(const PairingRequest& request) const {
  for (const PairingRequest& now : network_.pairing_requests())
    if (same_pairing_request(now, request)) return true;
  return false;
}

void TerminalPairingPrompt::answer(const std::string& line) {
  std::string word;
  // Dropping whitespace also removes the carriage return of a Windows line end, and 12 34 56
  // becomes 123456. The casts matter because isspace and tolower are undefined for negative char
  // values.
  for (const char c : line)
    if (!std::isspace(static_cast<unsigned char>(c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (shown_.empty()) {
    if (word == "pair") {
      if (network_.is_server())
        network_.open_pairing();
      else
        say("The server does not run, so pairing cannot open.");
    }
    return;  // otherwise typing with nothing asked
  }
  if (word == "n" || word == "no") {
    int refused = 0;
    // Requests that ended since the list was printed are not counted: three listed and one timed
    // out gives "Refused 2."
    for (const PairingRequest& request : shown_)
      if (waiting(request) && network_.refuse_pairing(request.connection)) ++refused;
    shown_.clear();
    std::fprintf(out_, "Refused %d.\n", refused);
    std::fflush(out_);
    return;
  }
  for (const PairingRequest& request : shown_) {
    if (word != request.code) continue;
    if (!waiting(request)) {
      // poll() shows the new list next; this answer was not given to it.
      say("That answer was for a request that has ended; nothing was accepted or refused.");
      return;
    }
    // Copied first, because request refers into shown_ and clear() destroys it.
    const ConnectionId connection = request.connection;
    shown_.clear();
    network_.accept_pairing(connection);
    say("Accepted.");
    return;
  }
  std::fprintf(out_, "%s%s",
               word == "y" || word == "yes"
                   ? "Answering takes the code, not y: look at the phone. "
                   : "That is not the code of a phone listed (nothing was refused). ",
               kAsk);
  std::fflush(out_);
}

}  // namespace tiltaim
