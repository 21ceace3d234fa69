/*
 * Appends each injector call to a file as one text line. Both calls format into a local buffer and
 * share write_line, which flushes every line and turns a failure into an exception.
 */
#include "platform/inject/log_injector.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tiltaim {

std::unique_ptr<LogInjector> LogInjector::open(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    error = "cannot open the injector log " + path + " for appending: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<LogInjector>(new LogInjector(file, path));
}

LogInjector::~LogInjector() {
  std::fclose(file_);
}

void LogInjector::write_line(const char* line, int length) {
  // Cleared first so that a stale code from earlier work is not reported as the cause.
  errno = 0;
  if (std::fwrite(line, 1, static_cast<size_t>(length), file_) != static_cast<size_t>(length) ||
      std::fflush(file_) != 0) {
    // The code is saved before later calls can change errno, and clearing the stream's error flag
    // lets a later call start afresh.
    const int code = errno;
    std::clearerr(file_);
    throw std::runtime_error("cannot write the injector log " + path_ + ": " +
                             (code ? std::strerror(code) : "write failed"));
  }
}

void LogInjector::set_cursor_pos(int x, int y) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "SetCursorPos %d %d\n", x, y);
  write_line(line, n);
}

void LogInjector::mouse_event(int flags, int dx, int dy, int data, int extra) {
  char line[128];
  const int n =
      std::snprintf(line, sizeof line, "mouse_event %d %d %d %d %d\n", flags, dx, dy, data, extra);
  write_line(line, n);
}

}  // namespace tiltaim
