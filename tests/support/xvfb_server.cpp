/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor looks
 * up the program, forks, and reads the pipe until a whole line has come or the deadline passes.
 * display_ is filled in last, so it stays empty on each early return. The child may still be
 * running after a timeout, and the destructor then ends it through pid_.
 */
#include "support/xvfb_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace tiltaim {

std::string find_in_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With <= an empty entry after a trailing colon is looked at too: "/bin:" gives "/bin" and then
  // "", which stands for the current directory.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> extra_args,
                       double timeout_s) {
  const std::string xvfb = find_in_path("Xvfb");
  if (xvfb.empty()) {
    skipped_ = true;
    error_ = "Xvfb is not installed (apt-get install xvfb)";
    return;
  }
  int ready[2];
  if (::pipe(ready) != 0) {
    error_ = "pipe failed";
    return;
  }
  std::vector<std::string> args = {
      xvfb,       "-displayfd", std::to_string(ready[1]),
      "-noreset", "-nolisten",  "tcp",
      "-screen",  "0",          std::to_string(width) + "x" + std::to_string(height) + "x24"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until execv has used
  // them.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    // Keep the server's chatter out of the test's output.
    if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  if (pid_ < 0) {
    ::close(ready[0]);
    error_ = "fork failed";
    return;
  }

  // The server writes its display number and a newline once it accepts connections.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{ready[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16];
    const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    // A read of 0 means that no write end is open any more, so a server that dies early ends the
    // wait at once. This works because the parent has closed its own copy of ready[1].
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not report a display within the time allowed";
    return;
  }
  // Appended, not `":" + ...`: GCC 12 gives a false -Wrestrict warning on that form.
  display_ = ":";
  // The newline is left out: "99\n" becomes ":99".
  display_ += number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  // Without a child pid_ is -1, and kill(-1) would signal every process this user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Waiting reaps the child, so no zombie stays behind and the server is gone when the destructor
  // returns.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace tiltaim
