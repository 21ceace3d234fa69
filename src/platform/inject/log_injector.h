#pragma once
// The injector that writes what it is asked to inject to a text file (`--injector log:FILE`),
// for tests and automation. One line per call, decimal, flushed before the call returns:
//   SetCursorPos X Y
//   mouse_event FLAGS DX DY DATA EXTRA
// Supports: every call and every flag, unchanged. Does not: move or click anything, record
// times (a reader counts frames by the SetCursorPos lines of the active cursor instead).

#include <cstdio>
#include <memory>
#include <string>

#include "core/mouse_injector.h"

namespace tiltaim {

class LogInjector final : public MouseInjector {
 public:
  // Opens `path` for appending, so an existing file is never cut short. On failure returns
  // nullptr and sets `error` to a line naming the file and the system's reason.
  static std::unique_ptr<LogInjector> open(const std::string& path, std::string& error);
  ~LogInjector() override;
  LogInjector(const LogInjector&) = delete;
  LogInjector& operator=(const LogInjector&) = delete;

  // A failed write throws std::runtime_error naming the file (a full disk, a removed mount).
  void set_cursor_pos(int x, int y) override;
  void mouse_event(int flags, int dx, int dy, int data, int extra) override;

 private:
  LogInjector(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void write_line(const char* line, int length);

  std::FILE* file_;
  std::string path_;
};

}  // namespace tiltaim
