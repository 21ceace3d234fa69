#include "support/sleeping_thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace tiltaim::test {

pid_t this_thread_id() {
  return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool wait_until_in_ppoll(pid_t tid, std::chrono::milliseconds timeout) {
  // The file's first field is the number of the system call the thread is in, "running" when it
  // runs, or -1 when it is blocked outside one.
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const std::string ppoll = std::to_string(SYS_ppoll);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    std::string first;
    if (!(in >> first)) return false;  // no such thread
    if (first == ppoll) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace tiltaim::test
