#pragma once
// An Xvfb server that a test starts itself on a display number the server picks (-displayfd),
// so tests never collide with each other or with a real session. Stopped on destruction.

#include <string>
#include <vector>

namespace tiltaim {

// The full path of `program` in $PATH (empty when it is not there): what execv needs.
std::string find_in_path(const std::string& program);

class XvfbServer {
 public:
  // Starts `Xvfb -noreset` with a screen of `width` x `height` and the extra arguments, and
  // waits (up to `timeout_s`) until it accepts clients. On failure display() is empty and
  // error() says why; skipped() tells that Xvfb is not installed.
  XvfbServer(int width, int height, std::vector<std::string> extra_args = {},
             double timeout_s = 20.0);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }
  bool skipped() const { return skipped_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string error_;
  bool skipped_ = false;
};

}  // namespace tiltaim
