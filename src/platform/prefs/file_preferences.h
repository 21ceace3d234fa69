#pragma once
// The preference backend of a real run: one human-readable file per role (format in
// preference_file_format.h), loaded once at construction and saved whole.
// Supports: crash-safe saves (the file is always the old or the new contents in full); saves
// coalesced so that a value changed every frame is saved a few times per second; a missing file
// (a fresh install); a regular file whose contents cannot be read or parsed (moved aside to
// <file>.corrupt, or <file>.corrupt.2, .3, ... when earlier ones exist; one error line;
// defaults); failed saves (one error line per distinct failure, values kept, retried).
// A symbolic link is followed: the file it leads to is loaded, saved and, when bad, moved aside,
// and the link stays.
// Refuses (open fails, nothing is moved, replaced or made): a path that is not a regular file
// (a folder, a FIFO, a device such as /dev/null, or a link to one), a symbolic link that leads
// nowhere, and a regular file that cannot be opened.
// Does not support: noticing changes that another process makes to the file while this one runs
// (the last save wins); sharing one store between threads.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "core/result.h"
#include "platform/prefs/preference_file_io.h"
#include "platform/prefs/table_preferences.h"

namespace tiltaim {

struct FilePreferencesConfig {
  // The store's file. Missing folders are made at the first save. Empty: the values live in
  // memory only, which is reported once at construction.
  std::filesystem::path path = {};
  // poll() saves only when at least this many seconds of monotonic time have passed since the
  // previous save attempt. Default 0.25 s: at most about four saves per second.
  double min_write_interval_s = 0.25;
  // Monotonic time in seconds. Empty (default): std::chrono::steady_clock. Tests inject a clock.
  std::function<double()> clock_s = nullptr;
};

class FilePreferences final : public TablePreferences {
 public:
  // Loads the store from `config.path`. The error says what is at the path and what to do.
  static Result<std::unique_ptr<FilePreferences>> open(FilePreferencesConfig config);
  // Saves pending changes; a failure is logged, never thrown.
  ~FilePreferences() override;
  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  // Saves now if there are unsaved changes, whatever the interval. While another process is
  // saving the same file, waits for it for up to about half a second.
  void flush() override;

  // Call once per frame: saves unsaved changes once the write interval allows.
  void poll();

  bool dirty() const { return dirty_; }
  // Saves that reached the disk since construction.
  std::int64_t saves() const { return saves_; }
  const std::filesystem::path& path() const { return config_.path; }

 private:
  enum class SaveResult { Saved, Busy, Failed };

  explicit FilePreferences(FilePreferencesConfig config)
      : config_(std::move(config)), file_(config_.path) {}
  VoidResult load();
  // A set that changes nothing (same type, same value) does not make the store dirty.
  void wrote(Changed changed) override;
  double now_s() const;
  SaveResult save();
  void report(const WriteFailure& failure);

  FilePreferencesConfig config_;
  // The file that is read and saved: config_.path, or the file it links to (found at load).
  std::filesystem::path file_;
  bool dirty_ = false;
  bool attempted_ = false;  // a save has been tried, so last_attempt_s_ holds
  double last_attempt_s_ = 0.0;
  std::int64_t saves_ = 0;
  // Failures already reported since the last good save, so a failure that repeats on every
  // retry is logged once.
  std::set<std::pair<WriteStep, int>> reported_failures_;
};

}  // namespace tiltaim
