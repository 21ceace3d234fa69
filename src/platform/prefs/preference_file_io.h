#pragma once
// Whole-file reading and crash-safe replacing of a preference file: preference_file_io.cpp on
// POSIX, preference_file_io_windows.cpp on Windows.
// Supports: local file systems whose rename replaces atomically (rename(2); NTFS's rename by
// handle); several processes saving the same file (each save is whole; the last one wins).
// A symbolic link (or a chain of them) is followed to the regular file it leads to: that file
// is read, replaced and moved aside, and the link stays as it was. A link that leads nowhere is
// neither followed nor replaced.
// Does not support: files larger than max_preference_file_bytes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tiltaim {

// A preference file is a few hundred bytes; anything far larger was not written by this store.
inline constexpr std::size_t max_preference_file_bytes = 16u << 20;

enum class ReadStatus {
  Ok,
  Missing,
  // A symbolic link to something that does not exist (or a loop of links): the file it names
  // may be on a drive that is not mounted, so a new file is not made in its place.
  BrokenLink,
  // Not a regular file (a folder, a FIFO, a device such as /dev/null), or a regular file that
  // cannot be opened (no permission): nothing at the path may be moved or replaced.
  Unusable,
  // A regular file whose contents cannot be read (an I/O error, far too large).
  Failed
};

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string contents;  // when Ok
  // When BrokenLink, Unusable or Failed: what went wrong, for a person ("it is a folder, not a
  // file", "Permission denied", "it is a symbolic link to /x, which does not exist").
  std::string problem;
};

// Never opens anything but a regular file, so a FIFO or a device at `path` (or at the end of
// its links) is neither waited for nor touched.
FileRead read_preference_file(const std::filesystem::path& path);

// The file that `path` stands for: `path` itself, or when it is a symbolic link the absolute
// path of the file its links lead to (which may be anything but another link). Fails, saying
// where the link leads, when that does not exist or the links loop.
Result<std::filesystem::path> followed_path(const std::filesystem::path& path);

enum class WriteStep {
  CreateDirectory,
  BrokenLink,  // `path` is a symbolic link that leads nowhere
  NotAFile,
  OpenTemporary,
  Busy,
  Write,
  Sync,
  Rename
};

struct WriteFailure {
  WriteStep step;
  // errno of the failed call on POSIX, its GetLastError() on Windows; 0 for Busy.
  int error_number = 0;
};

// Who may read a file written by write_preference_file.
enum class FileAccess {
  Default,  // as the process's umask (POSIX) or the folder's inherited access list allows
  // From the moment it exists: mode 0600 (POSIX); on Windows an access list of its own that
  // grants the current user alone and inherits nothing from the folder (secret keys).
  OwnerOnly,
};

// Why accounts other than the file's owner can read `path`, and the command that makes it
// private ("can be read by other users; make it private with: chmod 600 /x/desktop.key"), to
// follow the file's name in a message; nullopt when it is private or cannot be looked at (the
// read that follows reports that). POSIX looks at the group and other mode bits; Windows at the
// file's owner and access list, where the system account and the administrators count as
// private, as root does on POSIX: they can take any file anyway.
std::optional<std::string> readable_by_others(const std::filesystem::path& path);

// Replaces `path` with `contents` so that, whatever the moment the process dies or the machine
// loses power, `path` holds either its old or its new contents in full. Writes `<path>.tmp`
// in the same folder, syncs it, renames it over `path` and syncs the folder. Missing parent
// folders are made first. When `path` is a symbolic link, all of this happens to the file it
// leads to (followed_path), and a link that leads nowhere is left alone (BrokenLink).
// Something that is not a regular file is never replaced (NotAFile). Busy means another
// process is saving the same file right now: nothing was changed, try again later.
std::optional<WriteFailure> write_preference_file(const std::filesystem::path& path,
                                                  std::string_view contents,
                                                  FileAccess access = FileAccess::Default);

// "<path>.tmp" and "<path>.corrupt".
std::filesystem::path temporary_path_for(const std::filesystem::path& path);
std::filesystem::path corrupt_path_for(const std::filesystem::path& path);

// Moves the regular file `path` aside to the first of "<path>.corrupt", "<path>.corrupt.2",
// "<path>.corrupt.3", ... that does not exist, so an earlier bad file is never overwritten.
// For a symbolic link, the file it leads to is moved (beside itself) and the link stays.
// Returns where it went, or why it could not be moved; what is not a regular file is never
// moved.
Result<std::filesystem::path> move_aside_as_corrupt(const std::filesystem::path& path);

// For the log: "cannot create the folder /x/y: Permission denied".
std::string describe(const WriteFailure& failure, const std::filesystem::path& path);

// The system's own words for the error number a step failed with (errno on POSIX, a Windows error
// code on Windows), which `describe` puts after what failed.
std::string system_error_text(int error_number);

}  // namespace tiltaim
