#pragma once
// The process log. Errors, warnings and notices always go to stderr (and to the log file when one
// is set); info lines only when verbose. Notices are what a person at the terminal follows
// without asking for more: short lines for what the program does (ready, a phone came or went),
// printed without a prefix. Tests capture lines with LogCapture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tiltaim {

enum class LogLevel { Info, Warning, Error, Notice };

struct LogLine {
  LogLevel level;
  std::string text;
};

void log_info(std::string_view text);
void log_warning(std::string_view text);
void log_error(std::string_view text);
void log_notice(std::string_view text);

void set_log_verbose(bool verbose);
bool log_verbose();
// Also append every printed line to this file. Fails (and logs nothing there) when the file
// cannot be opened for appending.
VoidResult set_log_file(const std::string& path);

// Records every line logged while it lives, whatever the verbosity, so tests can look at errors.
// Only one capture at a time.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // Number of lines of that level whose text equals `text` exactly.
  int count(LogLevel level, std::string_view text) const;
  // Number of lines of that level whose text contains `part`.
  int count_containing(LogLevel level, std::string_view part) const;
  int errors() const;
  void clear() { lines_.clear(); }

 private:
  friend void log_line(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

// Sees every line logged while it lives, whatever the verbosity (a script waiting for a line).
// Several may live at once; each is called in creation order.
// NOTE: the line is borrowed for the call only; copy what must be kept. An observer must not
// make or end observers, nor log, while it is called.
class LogObserver {
 public:
  explicit LogObserver(std::function<void(const LogLine&)> on_line);
  ~LogObserver();
  LogObserver(const LogObserver&) = delete;
  LogObserver& operator=(const LogObserver&) = delete;

 private:
  friend void log_line(LogLevel, std::string_view);
  std::function<void(const LogLine&)> on_line_;
};

void log_line(LogLevel level, std::string_view text);

}  // namespace tiltaim
