// What a failed save says in the log, the same on every system; only the error's own words come
// from the system.
#include "platform/prefs/preference_file_io.h"

namespace tiltaim {

std::string describe(const WriteFailure& failure, const std::filesystem::path& path) {
  const std::string reason = system_error_text(failure.error_number);
  switch (failure.step) {
    case WriteStep::CreateDirectory:
      return "cannot create the folder " + path.parent_path().string() + ": " + reason;
    case WriteStep::BrokenLink: {
      const Result<std::filesystem::path> followed = followed_path(path);
      // Looked at again: the link may have been mended since the save failed.
      return "cannot save through " + path.string() + ": " +
             (followed ? std::string("it was a symbolic link that led nowhere")
                       : followed.error().message);
    }
    case WriteStep::NotAFile:
      return "cannot replace " + path.string() + ": it is not a regular file";
    case WriteStep::OpenTemporary:
      return "cannot create " + temporary_path_for(path).string() + ": " + reason;
    case WriteStep::Busy:
      return "another process is saving " + path.string();
    case WriteStep::Write:
      return "cannot write " + temporary_path_for(path).string() + ": " + reason;
    case WriteStep::Sync:
      return "cannot sync " + temporary_path_for(path).string() + " to disk: " + reason;
    case WriteStep::Rename:
      return "cannot replace " + path.string() + ": " + reason;
  }
  return reason;
}

}  // namespace tiltaim
