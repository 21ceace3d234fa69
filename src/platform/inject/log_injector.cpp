/*
 * Formats each injector call as one text line and appends it to a file; both calls go through
 * write_line(), which reports success only after the flush.
 */
#include "platform/inject/log_injector.h"

#include <cerrno>
#include <cstring>

#include "platform/inject/windows_mouse_flags.h"

namespace tiltaim {

std::string injector_log_line_for_move(int x_px, int y_px) {
  return "SetCursorPos " + std::to_string(x_px) + " " + std::to_string(y_px) + "\n";
}

std::string injector_log_line_for_button(MouseButton button, ButtonState state) {
  return "mouse_event " + std::to_string(windows_button_flag(button, state)) + " 0 0 0 0\n";
}

Result<std::unique_ptr<LogInjector>> LogInjector::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file)
    return Error{"cannot open the injector log " + path +
                 " for appending: " + std::strerror(errno)};
  return std::unique_ptr<LogInjector>(new LogInjector(file, path));
}

LogInjector::~LogInjector() {
  std::fclose(file_);
}

VoidResult LogInjector::write_line(const std::string& line) {
  // Cleared so that the value read after a failure comes from this write; if it is still zero, the
  // message falls back to "write failed".
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    const int code = errno;
    // The stream's error flag stays set until cleared, so it is reset before the next call.
    std::clearerr(file_);
    return Error{"cannot write the injector log " + path_ + ": " +
                 (code ? std::strerror(code) : "write failed")};
  }
  return {};
}

VoidResult LogInjector::move_to(int x_px, int y_px) {
  return write_line(injector_log_line_for_move(x_px, y_px));
}

VoidResult LogInjector::set_button(MouseButton button, ButtonState state) {
  return write_line(injector_log_line_for_button(button, state));
}

}  // namespace tiltaim
