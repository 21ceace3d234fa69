#include "platform/prefs/file_preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/prefs/preference_file_format.h"

namespace tiltaim {
namespace {

// How long flush() waits for another process that is saving the same file.
constexpr int busy_retries = 100;
// 100 pauses of 5 ms bound the wait to about 500 ms, plus the time of the attempts themselves.
constexpr auto busy_retry_pause = std::chrono::milliseconds(5);

}  // namespace

Result<std::unique_ptr<FilePreferences>> FilePreferences::open(FilePreferencesConfig config) {
  std::unique_ptr<FilePreferences> prefs(new FilePreferences(std::move(config)));
  if (prefs->config_.path.empty()) {
    log_error(
        "no preferences file was given: settings are kept only until the program ends "
        "(name a file to keep them)");
    return prefs;
  }
  if (VoidResult loaded = prefs->load(); !loaded) return loaded.error();
  return prefs;
}

FilePreferences::~FilePreferences() {
  flush();
}

VoidResult FilePreferences::load() {
  const std::string where = config_.path.string();
  const FileRead read = read_preference_file(config_.path);
  // Saves go to the file a link leads to, found now: once a bad file there has been moved aside
  // the link leads nowhere until the first save makes the file again.
  if (Result<std::filesystem::path> followed = followed_path(config_.path))
    file_ = std::move(*followed);
  if (read.status == ReadStatus::Missing) return {};
  if (read.status == ReadStatus::BrokenLink)
    return Error{"cannot use " + where + " as the preferences file (" + read.problem +
                 "); mount or restore the file it leads to, remove the link to start with "
                 "defaults, or give another file (--prefs FILE)"};
  if (read.status == ReadStatus::Unusable)
    return Error{"cannot use " + where + " as the preferences file (" + read.problem +
                 "); give the path of a regular file that this user can read and write, or of "
                 "one to be made (--prefs FILE)"};

  std::string problem;
  if (read.status == ReadStatus::Failed) {
    problem = "cannot read the preferences file " + where + " (" + read.problem + ")";
  } else {
    Result<PreferenceTable> parsed = parse_preferences(read.contents);
    if (parsed) {
      table_ = std::move(*parsed);
      return {};
    }
    problem = "the preferences file " + where + " is corrupt (" + parsed.error().message + ")";
  }

  const Result<std::filesystem::path> aside = move_aside_as_corrupt(file_);
  if (aside) {
    log_error(problem + "; it was moved to " + aside->string() + " and defaults are used");
  } else {
    log_error(problem + " and it cannot be moved to " + corrupt_path_for(file_).string() + " (" +
              aside.error().message + "); defaults are used and the next save replaces it");
  }
  return {};
}

double FilePreferences::now_s() const {
  return clock_or_monotonic(config_.clock_s);
}

void FilePreferences::wrote(Changed changed) {
  if (changed == Changed::Yes && !config_.path.empty()) dirty_ = true;
}

void FilePreferences::poll() {
  if (!dirty_) return;
  // Failed attempts count too: a full disk is retried at the same pace, not every frame.
  if (attempted_ && now_s() - last_attempt_s_ < config_.min_write_interval_s) return;
  save();
}

void FilePreferences::flush() {
  for (int attempt = 0; dirty_ && attempt < busy_retries; ++attempt) {
    // Both success and a real failure end the loop; only Busy is worth another try.
    if (save() != SaveResult::Busy) return;
    std::this_thread::sleep_for(busy_retry_pause);
  }
  if (dirty_) report(WriteFailure{WriteStep::Busy, 0});
}

FilePreferences::SaveResult FilePreferences::save() {
  attempted_ = true;
  last_attempt_s_ = now_s();
  const auto failure = write_preference_file(file_, format_preferences(table_));
  if (!failure) {
    dirty_ = false;
    ++saves_;
    reported_failures_.clear();
    return SaveResult::Saved;
  }
  // Another process saving the same file is a matter of milliseconds, not worth a log line.
  if (failure->step == WriteStep::Busy) return SaveResult::Busy;
  report(*failure);
  return SaveResult::Failed;
}

void FilePreferences::report(const WriteFailure& failure) {
  if (!reported_failures_.insert({failure.step, failure.error_number}).second) return;
  log_error("cannot save preferences: " + describe(failure, file_) +
            "; the settings are kept in memory and saving is retried (check that the folder "
            "is writable and the disk is not full)");
}

}  // namespace tiltaim
