/*
 * Sends each line through log_line, which hands it to the capture and the observers first and only
 * then applies the verbosity filter and prints. The sinks are globals of this file: captures and
 * observers enter themselves on construction and leave on destruction, and set_log_file swaps the
 * open file.
 */
#include "core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tiltaim {
namespace {

bool g_verbose = false;
std::FILE* g_file = nullptr;
LogCapture* g_capture = nullptr;
std::vector<LogObserver*> g_observers;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
    case LogLevel::Notice:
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
  if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
  // One copy of the line is built for all observers, and none when nobody listens.
  if (!g_observers.empty()) {
    const LogLine line{level, std::string(text)};
    for (LogObserver* observer : g_observers) observer->on_line_(line);
  }
  if (level == LogLevel::Info && !g_verbose) return;
  // A string_view need not end in a null byte, so the length is passed to `%.*s`, which takes an
  // int.
  const int len = static_cast<int>(text.size());
  std::fprintf(stderr, "%s%.*s\n", prefix(level), len, text.data());
  if (g_file) {
    std::fprintf(g_file, "%s%.*s\n", prefix(level), len, text.data());
    // Flushed line by line, so the file is current even if the process ends abruptly.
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
void log_notice(std::string_view text) {
  log_line(LogLevel::Notice, text);
}

void set_log_verbose(bool verbose) {
  g_verbose = verbose;
}
bool log_verbose() {
  return g_verbose;
}

VoidResult set_log_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f)
    return Error{"cannot append to the log file " + path + " (" + std::strerror(errno) +
                 "); give a file in a folder this user can write (--log-file FILE)"};
  // The old file is closed only after the new one has opened, so a failed call leaves logging as
  // it was.
  if (g_file) std::fclose(g_file);
  g_file = f;
  return {};
}

LogCapture::LogCapture() {
  g_capture = this;
}
LogCapture::~LogCapture() {
  // An older capture that ends after a newer one began must not detach the newer one.
  if (g_capture == this) g_capture = nullptr;
}

LogObserver::LogObserver(std::function<void(const LogLine&)> on_line)
    : on_line_(std::move(on_line)) {
  g_observers.push_back(this);
}
LogObserver::~LogObserver() {
  // Removing this way keeps the others in creation order.
  g_observers.erase(std::remove(g_observers.begin(), g_observers.end(), this), g_observers.end());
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
