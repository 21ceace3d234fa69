#pragma once
// Test support: run the real tiltaim binary (or any program) as a child process, with its log in
// a file the test reads, and wait for log lines with a deadline instead of sleeping.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A UDP port on 127.0.0.1 that was free a moment ago (bound to port 0, then released).
int free_udp_port();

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

// Two distinct free UDP ports for one desktop-and-phone pair: the game port and the discovery
// port, as decimal text for the command line.
struct LanPorts {
  std::string game;
  std::string discovery;
  static LanPorts pick();
};

// The options every instance of an end-to-end test gets: headless, verbose, its log file and
// preference file, the pair's ports, and broadcasts kept on the loopback network.
std::vector<std::string> instance_args(const char* role, const std::filesystem::path& log_file,
                                       const std::filesystem::path& prefs_file,
                                       const LanPorts& ports);

}  // namespace tiltaim::test
