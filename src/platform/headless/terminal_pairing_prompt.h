#pragma once
// The desktop's way to let its user decide pairing requests on its terminal, when it has no
// window (with a window, the window's dialog asks alone). Pairing opens with "pair" typed here
// (as "Pair a phone" does in a window), --pairing-window or a script; while it is open, the
// requests waiting are listed with each phone's name, address and fingerprint, and the person
// pairs their own phone by typing the six digits that it shows (spaces allowed): those digits
// pick the request among the listed ones. "n" or "no" refuses every request listed; anything
// else (another code, "y", an empty line) refuses nothing and asks again. The codes are not
// printed: typing the one on the phone's screen is the comparison.
// An answer belongs to the request it was typed for: what is typed is read before a new list is
// shown, and it answers a request listed (its connection, fingerprint and code) only while that
// one still waits; a request that took the place of one listed is shown afresh, and an answer
// to the one before is dropped with a line that says so. A code typed for the phone the person
// holds never matches another phone's request.
// Supports: standard input that is a terminal (a Windows console), a pipe or a file, read
// without blocking (terminal_input.h); an answer that comes after the request went away (it is
// ignored, with one line).

#include <cstdio>
#include <string>
#include <vector>

#include "core/net/network_config.h"
#include "platform/headless/terminal_input.h"

namespace tiltaim {

class NetworkLayer;

class TerminalPairingPrompt {
 public:
  // NOTE: `network` must outlive the prompt; `input_fd` is read, never closed.
  TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out);

  // Once per frame: answers what was typed for the requests shown, then shows what changed.
  void poll();

 private:
  void read_lines();
  void show(const std::vector<PairingRequest>& requests, bool replaced);
  void answer(const std::string& line);
  // The requests shown ended without an answer from here.
  void ended();
  void say(const char* text);
  // Whether `request` still waits, as it was shown.
  bool waiting(const PairingRequest& request) const;

  NetworkLayer& network_;
  TerminalInput input_;
  std::FILE* out_;
  bool input_closed_ = false;
  bool open_ = false;                  // pairing was open at the last poll
  std::vector<PairingRequest> shown_;  // the requests the last list showed
  std::string typed_;                  // a line not finished yet
};

}  // namespace tiltaim
