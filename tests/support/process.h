#pragma once
// Test support: run the real tiltaim binary (or any program) as a child process, with its log in
// a file the test reads, and wait for log lines with a deadline instead of sleeping.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tiltaim::test {

// A fresh directory under the system's temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `text` to a file in this directory and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// Runs `check` as an unprivileged user (nobody, in a child process) when the test runs as root,
// whom file permissions do not stop, else right here; returns its result (0: it held; 90: the
// child could not drop its privileges).
int as_unprivileged_user(const std::function<int()>& check);

// A UDP port on 127.0.0.1 that was free a moment ago (bound to port 0, then released). Another
// program may take it before the caller binds it: a caller that binds it exclusively must try
// again with a new port when the bind fails (start_serving_desktop does). Throws, failing the
// test with the call and its reason, when no socket can be had.
int free_udp_port();

// A UDP port bound on every interface with SO_REUSEADDR and SO_REUSEPORT and kept while this
// lives, so no other program can take it, while sockets of this user that share it the same
// way (the discovery listeners) bind it too. Also a port where nothing ever answers. The held
// socket reads nothing: it must not be the one a unicast datagram is meant for. Throws as
// free_udp_port does.
class HeldUdpPort {
 public:
  HeldUdpPort();
  ~HeldUdpPort();
  HeldUdpPort(HeldUdpPort&& other) noexcept;
  HeldUdpPort& operator=(HeldUdpPort&& other) noexcept;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The tiltaim binary under test ($TILTAIM_BINARY), or empty when the build did not make it.
std::string tiltaim_binary();

class ChildProcess {
 public:
  // Starts `program` with `args`; its stdout and stderr go to `output_file`.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& output_file);
  // Kills the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once the child ended within `timeout` (a signal death reads as 128 + signal);
  // nullopt if it is still running.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  void kill_now();
  // The whole output so far.
  std::string output() const;
  // Waits until the output contains `text` (true) or the timeout passes (false).
  bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_file_;
  std::optional<int> exit_code_;
};

// Reads a whole file (empty when it cannot be read).
std::string read_file(const std::filesystem::path& path);
// Waits until the file contains `text`.
bool wait_for_file_text(const std::filesystem::path& path, const std::string& text,
                        std::chrono::milliseconds timeout);
// Where `text` first appears in the file at or after offset `from`, waiting up to `timeout`;
// npos if it never did.
size_t wait_for_file_text_after(const std::filesystem::path& path, const std::string& text,
                                size_t from, std::chrono::milliseconds timeout);
// Number of non-overlapping occurrences of `part` in `text`.
int count_of(const std::string& text, const std::string& part);

}  // namespace tiltaim::test

namespace tiltaim::test {

// The ports of one desktop-and-phone pair, as decimal text for the command line: the game port
// (free a moment ago; the desktop binds it alone) and the discovery port (held for the pair's
// life, shared with its listeners).
struct LanPorts {
  std::string game;
  std::string discovery;
  std::shared_ptr<HeldUdpPort> discovery_hold;
  static LanPorts pick();
};

// A TCP port on 127.0.0.1 that was free a moment ago (a desktop's web port): another program can
// take it before it is bound, which start_serving_desktop answers by starting again.
std::string free_tcp_port();

// A desktop started on a fresh pair of ports and serving on its game port.
struct ServingDesktop {
  std::unique_ptr<ChildProcess> process;
  LanPorts ports;
};

// Starts a desktop with the command line `args` makes for a pair of ports, its log in `log_file`
// (removed before each attempt) and its output in `output_file`, and waits up to `timeout` until
// it serves. When another program took the game port first (the desktop logs that it cannot
// start its server there), or the web port the command line gives, it starts again on new ports
// and a new command line, three times at most. The error holds
// the desktop's output. `launcher`: the program and its first arguments that run the desktop
// instead of the tiltaim binary (Wine and the Windows program).
Result<ServingDesktop> start_serving_desktop(
    const std::function<std::vector<std::string>(const LanPorts&)>& args,
    const std::filesystem::path& log_file, const std::filesystem::path& output_file,
    std::chrono::milliseconds timeout = std::chrono::seconds(10),
    const std::vector<std::string>& launcher = {});

// The options every instance of an end-to-end test gets: headless, verbose, its log file and
// preference file, the pair's ports, broadcasts kept on the loopback network, and no page for
// browsers (whose fixed default port concurrent tests would share).
std::vector<std::string> instance_args(const char* role, const std::filesystem::path& log_file,
                                       const std::filesystem::path& prefs_file,
                                       const LanPorts& ports);

// The fingerprint of the instance whose preference file is `prefs_file`, as
// `tiltaim ROLE --prefs FILE --print-fingerprint` prints it (the first call makes its identity
// key file). With it, `--trust FINGERPRINT` lets that phone drive a desktop without asking.
Result<std::string> instance_fingerprint(const char* role, const std::filesystem::path& prefs_file);

}  // namespace tiltaim::test
