#pragma once
// The headless desktop's way to let its user decide a pairing request: each new request is
// printed with the phone's name, fingerprint and code, and a line typed on the terminal answers
// it ("y" or "yes" accepts, anything else refuses). Supports: standard input that is a
// terminal, a pipe or a file, read without blocking; an answer that comes after the request
// went away (it is ignored, with one line). Does not: several requests at once (the networking
// layer keeps one pending).

#include <cstdio>
#include <string>

#include "core/net/messages.h"

namespace tiltaim {

class NetworkLayer;

class TerminalPairingPrompt {
 public:
  // NOTE: `network` must outlive the prompt; `input_fd` is read, never closed.
  TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out);

  // Once per frame: shows a new request, reads what was typed and answers the request shown.
  void poll();

 private:
  void answer(const std::string& line);

  NetworkLayer& network_;
  int input_fd_;
  std::FILE* out_;
  bool input_closed_ = false;
  ConnectionId shown_ = 0;  // the request the last prompt asked about
  std::string typed_;       // a line not finished yet
};

}  // namespace tiltaim
