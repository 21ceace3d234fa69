#pragma once
// The injector that writes what it is asked to inject to a text file (`--injector log:FILE`),
// for tests and automation. One line per call, decimal, in the form of the Windows call that
// would carry it out, flushed before the call returns:
//   SetCursorPos X Y
//   mouse_event FLAGS 0 0 0 0      (FLAGS: one button bit, see windows_mouse_flags.h)
// Supports: every call, coordinates unchanged. Does not: move or click anything, record times
// (a reader counts frames by the SetCursorPos lines of the active cursor instead).

#include <cstdio>
#include <memory>
#include <string>

#include "core/mouse_injector.h"
#include "core/result.h"

namespace tiltaim {

// The line (with its newline) that the log backend writes for each call.
std::string injector_log_line_for_move(int x_px, int y_px);
std::string injector_log_line_for_button(MouseButton button, ButtonState state);

class LogInjector final : public MouseInjector {
 public:
  // Opens `path` for appending, so an existing file is never cut short. The error names the file
  // and the system's reason.
  static Result<std::unique_ptr<LogInjector>> open(const std::string& path);
  ~LogInjector() override;
  LogInjector(const LogInjector&) = delete;
  LogInjector& operator=(const LogInjector&) = delete;

  // A failed write (a full disk, a removed mount) is an error naming the file.
  VoidResult move_to(int x_px, int y_px) override;
  VoidResult set_button(MouseButton button, ButtonState state) override;

 private:
  LogInjector(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  VoidResult write_line(const std::string& line);

  std::FILE* file_;
  std::string path_;
};

}  // namespace tiltaim
