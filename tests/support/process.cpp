#include "support/process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tiltaim::test {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate =
        base / ("tiltaim-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    // create_directory returns false when the name already exists, so the loop tries another one
    // and never adopts a folder that someone else made.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the test program.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
  const auto p = path_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

int as_unprivileged_user(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(90);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

namespace {

// Thrown from a test's body, this fails the test with the call that failed and the reason.
[[noreturn]] void socket_call_failed(const std::string& what) {
  throw std::runtime_error(what + " failed: " + std::strerror(errno));
}

}  // namespace

int free_udp_port() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) socket_call_failed("free_udp_port: socket(AF_INET, SOCK_DGRAM)");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    socket_call_failed("free_udp_port: binding a UDP socket to 127.0.0.1 port 0");
  }
  close(fd);
  return ntohs(addr.sin_port);
}

HeldUdpPort::HeldUdpPort() {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) socket_call_failed("HeldUdpPort: socket(AF_INET, SOCK_DGRAM)");
  const int on = 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    const int saved = errno;
    close(fd_);
    errno = saved;
    socket_call_failed("HeldUdpPort: binding a shared UDP port on every interface");
  }
  port_ = ntohs(addr.sin_port);
}

HeldUdpPort::~HeldUdpPort() {
  if (fd_ >= 0) close(fd_);
}

HeldUdpPort::HeldUdpPort(HeldUdpPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

HeldUdpPort& HeldUdpPort::operator=(HeldUdpPort&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    port_ = other.port_;
  }
  return *this;
}

std::string tiltaim_binary() {
  const char* b = std::getenv("TILTAIM_BINARY");
  return b ? b : "";
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& output_file)
    : output_file_(output_file) {
  // The strings must all be in place before their pointers are taken, since a growing vector moves
  // its elements. Building both lists before fork also keeps memory allocation out of the child.
  std::vector<std::string> argv_storage{program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      // Both streams share one open file and so one write position, which keeps them from
      // overwriting each other.
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    const int null_in = open("/dev/null", O_RDONLY);
    // Reading stdin gives end of file at once, so the child can't block on the terminal.
    if (null_in >= 0) dup2(null_in, 0);
    // execv doesn't search PATH, so `program` must be a path to the file.
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process; wait_exit then reports 127.
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  kill_now();
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls must answer from the cached code.
  if (exit_code_) return exit_code_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // A child killed by SIGKILL (9) reads as 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    // Checked after waitpid, so even a zero timeout polls once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::kill_now() {
  // Once the child is reaped, its pid may belong to another process, so the signal goes out only
  // while no exit code is stored. This also makes a second call harmless.
  if (pid_ > 0 && !exit_code_) {
    ::kill(pid_, SIGKILL);
    // Reaps the killed child, so no zombie remains, and stores its exit code.
    wait_exit(std::chrono::seconds(5));
  }
}

std::string ChildProcess::output() const {
  return read_file(output_file_);
}

bool ChildProcess::wait_for_output(const std::string& text,
                                   std::chrono::milliseconds timeout) const {
  return wait_for_file_text(output_file_, text, timeout);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool wait_for_file_text(const std::filesystem::path& path, const std::string& text,
                        std::chrono::milliseconds timeout) {
  return wait_for_file_text_after(path, text, 0, timeout) != std::string::npos;
}

size_t wait_for_file_text_after(const std::filesystem::path& path, const std::string& text,
                                size_t from, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The returned offset counts from the start of the file, so a caller can continue the search
    // at that offset plus the text's length.
    const std::string content = read_file(path);
    if (from <= content.size())
      if (const size_t at = content.find(text, from); at != std::string::npos) return at;
    if (std::chrono::steady_clock::now() >= deadline) return std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int count_of(const std::string& text, const std::string& part) {
  // An empty part matches everywhere and would never advance the search, so the loop would not
  // end.
  if (part.empty()) return 0;
  int n = 0;
  // Each search resumes after the previous match: "aa" occurs twice in "aaaa", not three times.
  for (size_t pos = text.find(part); pos != std::string::npos;
       pos = text.find(part, pos + part.size()))
    ++n;
  return n;
}

}  // namespace tiltaim::test

namespace tiltaim::test {

std::string free_tcp_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return std::to_string(ntohs(address.sin_port));
}

LanPorts LanPorts::pick() {
  LanPorts p;
  p.discovery_hold = std::make_shared<HeldUdpPort>();
  p.discovery = std::to_string(p.discovery_hold->port());
  // The held discovery port is bound, so a free port is never the same one.
  p.game = std::to_string(free_udp_port());
  return p;
}

Result<ServingDesktop> start_serving_desktop(
    const std::function<std::vector<std::string>(const LanPorts&)>& args,
    const std::filesystem::path& log_file, const std::filesystem::path& output_file,
    std::chrono::milliseconds timeout, const std::vector<std::string>& launcher) {
  constexpr int kAttempts = 3;
  std::string output;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    ServingDesktop desktop;
    desktop.ports = LanPorts::pick();
    std::error_code ec;
    std::filesystem::remove(log_file, ec);
    std::vector<std::string> command = args(desktop.ports);
    std::string program = tiltaim_binary();
    if (!launcher.empty()) {
      program = launcher.front();
      command.insert(command.begin(), launcher.begin() + 1, launcher.end());
    }
    desktop.process = std::make_unique<ChildProcess>(program, command, output_file);
    const std::string serving = "server started on port " + desktop.ports.game;
    const std::string taken = "cannot start the server on UDP port " + desktop.ports.game;
    // A web port a test picked free can be taken before the desktop binds it (by another
    // test's outgoing connection, say); the command line for the next attempt picks anew.
    const std::string web_taken = "cannot listen for browser phones on TCP port";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool port_taken = false;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string log = read_file(log_file);
      if (log.find(serving) != std::string::npos) return desktop;
      if (log.find(taken) != std::string::npos || log.find(web_taken) != std::string::npos) {
        port_taken = true;
        break;
      }
      if (desktop.process->wait_exit(std::chrono::milliseconds(10))) break;
    }
    output = desktop.process->output();
    if (!port_taken) break;
  }
  return Error{"the desktop did not start serving:\n" + output};
}

std::vector<std::string> instance_args(const char* role, const std::filesystem::path& log_file,
                                       const std::filesystem::path& prefs_file,
                                       const LanPorts& ports) {
  return {role, "--headless", "--verbose", "--log-file", log_file.string(), "--prefs",
          prefs_file.string(), "--port", ports.game, "--discovery-port", ports.discovery,
          "--broadcast-address", "127.255.255.255",
          // No page for browsers: tests that serve one give their own port.
          "--web-port", "0"};
}

Result<std::string> instance_fingerprint(const char* role,
                                         const std::filesystem::path& prefs_file) {
  const std::filesystem::path out = prefs_file.parent_path() / (std::string(role) + ".fingerprint");
  ChildProcess printer(tiltaim_binary(),
                       {role, "--prefs", prefs_file.string(), "--print-fingerprint"}, out);
  const auto code = printer.wait_exit(std::chrono::seconds(10));
  std::string text = read_file(out);
  if (code != 0) return Error{"--print-fingerprint failed: " + text};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace tiltaim::test
