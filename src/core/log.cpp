/*
 * Sends log lines to an active LogCapture, to stderr and to an optional file. The level helpers
 * all go through log_line, which reads the file-local globals that the setters and the capture's
 * constructor and destructor change.
 */
#include "core/log.h"

#include <cstdio>

namespace tiltaim {
namespace {

bool g_verbose = false;
std::FILE* g_file = nullptr;
LogCapture* g_capture = nullptr;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

}  // namespace

void log_line(LogLevel level, std::string_view text) {
  // Captured before the verbosity check and without the prefix, so the count methods compare
  // against the bare text.
  if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
  if (level == LogLevel::Info && !g_verbose) return;
  // The precision of %.*s must be an int, and it is needed because a string_view need not end in a
  // null.
  const int len = static_cast<int>(text.size());
  std::fprintf(stderr, "%s%.*s\n", prefix(level), len, text.data());
  if (g_file) {
    std::fprintf(g_file, "%s%.*s\n", prefix(level), len, text.data());
    std::fflush(g_file);
  }
}

void log_info(std::string_view text) {
  log_line(LogLevel::Info, text);
}
void log_warning(std::string_view text) {
  log_line(LogLevel::Warning, text);
}
void log_error(std::string_view text) {
  log_line(LogLevel::Error, text);
}

void set_log_verbose(bool verbose) {
  g_verbose = verbose;
}
bool log_verbose() {
  return g_verbose;
}

bool set_log_file(const std::string& path) {
  // Opened before the old file is closed, so a failure leaves the current log file in use.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  if (g_file) std::fclose(g_file);
  g_file = f;
  return true;
}

LogCapture::LogCapture() {
  g_capture = this;
}
LogCapture::~LogCapture() {
  // A newer capture may have taken the slot, and it must stay registered.
  if (g_capture == this) g_capture = nullptr;
}

int LogCapture::count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_) n += (l.level == level && l.text == text) ? 1 : 0;
  return n;
}

int LogCapture::count_containing(LogLevel level, std::string_view part) const {
  int n = 0;
  for (const auto& l : lines_)
    n += (l.level == level && l.text.find(part) != std::string::npos) ? 1 : 0;
  return n;
}

int LogCapture::errors() const {
  int n = 0;
  for (const auto& l : lines_) n += l.level == LogLevel::Error ? 1 : 0;
  return n;
}

}  // namespace tiltaim
