/*
 * Forks a second process for a test and carries what it says back through a pipe. The child closes
 * its inherited descriptors, runs the body and exits with a code from its checks, while the parent
 * polls without blocking and gathers text in report_ and the exit code in code_. Once code_ is set
 * the child has been reaped, so its pid is no longer waited for or signalled.
 */
#include "forked_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace tiltaim::test {

bool ChildReport::check(bool ok, const std::string& what) {
  if (!ok) {
    failed_ = true;
    say("FAILED: " + what);
  }
  return ok;
}

void ChildReport::say(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from done; an error drops the
    // rest.
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

ForkedChild::ForkedChild(const std::function<void(ChildReport&)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    for (int fd = 3; fd < 4096; ++fd)
      if (fd != fds[1]) ::close(fd);
    ChildReport report(fds[1]);
    body(report);
    ::_exit(report.failed() ? 1 : 0);
  }
  ::close(fds[1]);
  read_fd_ = fds[0];
  ::fcntl(read_fd_, F_SETFL, O_NONBLOCK);
}

ForkedChild::~ForkedChild() {
  if (!exited()) {
    kill_now();
    while (!exited()) ::usleep(1000);
  }
  if (read_fd_ >= 0) ::close(read_fd_);
}

bool ForkedChild::exited() {
  if (code_ >= 0) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  // Death by SIGKILL (9) gives 137, distinct from the 1 of a failed check.
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Drains what the child wrote just before it ended.
  report();
  return true;
}

const std::string& ForkedChild::report() {
  char buffer[4096];
  ssize_t n;
  while (read_fd_ >= 0 && (n = ::read(read_fd_, buffer, sizeof buffer)) > 0)
    report_.append(buffer, static_cast<size_t>(n));
  return report_;
}

std::uint16_t ForkedChild::said_port(double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeout_s));
  while (true) {
    const std::string& said = report();
    // Without the newline test, a half-arrived "port 512" of "port 51234" would be parsed as the
    // port.
    if (auto at = said.find("port ");
        at != std::string::npos && said.find('\n', at) != std::string::npos)
      return static_cast<std::uint16_t>(std::stoi(said.substr(at + 5)));
    if (std::chrono::steady_clock::now() > deadline) return 0;
    ::usleep(10000);
  }
}

void ForkedChild::kill_now() {
  if (code_ < 0) ::kill(pid_, SIGKILL);
}

}  // namespace tiltaim::test
