#pragma once
// Runs a test's other process: fork, then the body runs in the child with its own runtime and
// network, and reports over a pipe. Checks in the child go through ChildReport (gtest's
// assertions would only fail the child's copy of the test), and the exit code says whether all
// of them held.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tiltaim::test {

class ChildReport {
 public:
  explicit ChildReport(int fd) : fd_(fd) {}
  // Records a failed check (with `what`) when `ok` is false; returns ok.
  bool check(bool ok, const std::string& what);
  // A line for the parent (progress, figures).
  void say(const std::string& line);
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

class ForkedChild {
 public:
  // The body returns normally; the child then exits with 0 when no check failed, else 1. The
  // child closes every inherited descriptor but stdio and its pipe first, so it can never touch
  // the parent's sockets, and it leaves with _exit (no destructors of the parent's objects).
  explicit ForkedChild(const std::function<void(ChildReport&)>& body);
  ~ForkedChild();  // kills the child if it still runs
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it has ended (reaps it once); never blocks.
  bool exited();
  // Its exit code once exited (a signal death reads as 128 + signal), else -1.
  int exit_code() const { return code_; }
  // Everything it said so far.
  const std::string& report();
  // Whether it said this line (or a line containing it).
  bool said(const std::string& part) { return report().find(part) != std::string::npos; }
  // N of its first whole line "port N", waiting up to timeout_s (real time) for it; 0 if none.
  std::uint16_t said_port(double timeout_s = 5.0);
  void kill_now();

 private:
  pid_t pid_ = -1;
  int read_fd_ = -1;
  int code_ = -1;
  std::string report_;
};

}  // namespace tiltaim::test
