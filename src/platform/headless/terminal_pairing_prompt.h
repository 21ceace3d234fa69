#pragma once
// The headless desktop's way to let its user decide a pairing request: each new request is
// printed with the phone's name and fingerprint, and the person accepts it by typing the six
// digits that the phone shows (spaces allowed); "n", "no" or an empty line refuses it, and
// anything else (another code, "y") refuses nothing and asks again. The code is not printed:
// typing it from the phone's screen is the comparison.
// An answer belongs to the request it was typed for: what is typed is read before a new
// request is shown, and it answers the request shown (its connection, fingerprint and code)
// only while that one still waits; a request that took its place is shown afresh, and the
// answer to the one before is dropped with a line that says so. A code typed for the phone
// the person holds never matches another phone's request.
// Supports: standard input that is a terminal, a pipe or a file, read without blocking; an
// answer that comes after the request went away (it is ignored, with one line). Does not:
// several requests at once (the networking layer keeps one pending).

#include <cstdio>
#include <optional>
#include <string>

#include "core/net/network_config.h"

namespace tiltaim {

class NetworkLayer;

class TerminalPairingPrompt {
 public:
  // NOTE: `network` must outlive the prompt; `input_fd` is read, never closed.
  TerminalPairingPrompt(NetworkLayer& network, int input_fd, std::FILE* out);

  // Once per frame: answers what was typed for the request shown, then shows a new request.
  void poll();

 private:
  void read_lines();
  void show(const PairingRequest& request, bool replaced);
  void answer(const std::string& line);
  // The request shown ended without an answer from here.
  void ended();
  void say(const char* text);

  NetworkLayer& network_;
  int input_fd_;
  std::FILE* out_;
  bool input_closed_ = false;
  std::optional<PairingRequest> shown_;  // the request the last prompt asked about
  std::string typed_;                    // a line not finished yet
};

}  // namespace tiltaim
