#include "platform/prefs/preference_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace tiltaim {
namespace {

// Closes a descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string errno_text(int error_number) {
  return std::strerror(error_number);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Why something that is not a regular file cannot be a preference file, for a person.
std::string not_a_file_problem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `<path>.tmp` and takes its lock. Another process saving the same file holds the lock
// on its own temporary file until that file has been renamed into place, so after locking we
// check that the name still leads to the file we locked: if it does not, we locked what is now
// the live preference file and must not write into it.
std::optional<WriteFailure> open_locked_temporary(const std::filesystem::path& tmp,
                                                  FileAccess access, int& fd_out) {
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return WriteFailure{WriteStep::OpenTemporary, errno};
    FileDescriptor guard(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return WriteFailure{WriteStep::Busy, 0};
      return WriteFailure{WriteStep::OpenTemporary, errno};
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0) return WriteFailure{WriteStep::OpenTemporary, errno};
    if (::stat(tmp.c_str(), &named) != 0 || !same_file(opened, named)) continue;
    if (::ftruncate(fd, 0) != 0) return WriteFailure{WriteStep::Write, errno};
    // A temporary file left by an earlier run keeps its old mode; an owner-only one must not.
    if (access == FileAccess::OwnerOnly && ::fchmod(fd, 0600) != 0)
      return WriteFailure{WriteStep::OpenTemporary, errno};
    fd_out = guard.release();
    return std::nullopt;
  }
  return WriteFailure{WriteStep::Busy, 0};
}

}  // namespace

Result<std::filesystem::path> followed_path(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (!ec) return target;
  if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    return Error{"it is a symbolic link that cannot be followed (" + ec.message() + ")"};
  // Walks the links to name the one missing step: a person mends that, not the first link.
  // The bound is the kernel's own (ELOOP after 40 links).
  std::filesystem::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code unused;
    const std::filesystem::path next = std::filesystem::read_symlink(at, unused);
    if (unused) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
    if (::lstat(at.c_str(), &info) != 0) break;
    if (!S_ISLNK(info.st_mode)) break;
  }
  return Error{"it is a symbolic link that leads to " + at.string() + ", which does not exist"};
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  p += ".tmp";
  return p;
}

std::filesystem::path corrupt_path_for(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  p += ".corrupt";
  return p;
}

Result<std::filesystem::path> move_aside_as_corrupt(const std::filesystem::path& named) {
  const Result<std::filesystem::path> followed = followed_path(named);
  if (!followed) return followed.error();
  const std::filesystem::path& path = *followed;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Error{errno_text(errno)};
  if (!S_ISREG(info.st_mode)) return Error{not_a_file_problem(info.st_mode)};
  // A generous bound: a user with this many bad files has a problem no number would solve.
  constexpr int kMostBackups = 1000;
  for (int n = 1; n <= kMostBackups; ++n) {
    std::filesystem::path aside = corrupt_path_for(path);
    if (n > 1) {
      aside += ".";
      aside += std::to_string(n);
    }
    // RENAME_NOREPLACE: an existing backup is never overwritten, even by another process
    // moving a bad file aside at the same moment.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL) return Error{errno_text(errno)};
    // A file system without RENAME_NOREPLACE: look first, then rename.
    struct stat taken {};
    if (::lstat(aside.c_str(), &taken) == 0) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return Error{errno_text(errno)};
  }
  return Error{"there are already " + std::to_string(kMostBackups) +
               " backups of bad files beside it; remove old ones"};
}

FileRead read_preference_file(const std::filesystem::path& named) {
  FileRead result;
  const Result<std::filesystem::path> followed = followed_path(named);
  if (!followed) {
    result.status = ReadStatus::BrokenLink;
    result.problem = followed.error().message;
    return result;
  }
  const std::filesystem::path& path = *followed;
  result.status = ReadStatus::Unusable;
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR: a file stands where a parent folder should be, so this file cannot exist; the
    // first save reports the real problem.
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = ReadStatus::Missing;
    } else {
      result.problem = errno_text(errno);
    }
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = not_a_file_problem(info.st_mode);
    return result;
  }
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open does not wait for a
  // writer; the check after it refuses the FIFO.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) {
      result.status = ReadStatus::Missing;
    } else {
      result.problem = errno_text(errno);
    }
    return result;
  }
  if (::fstat(fd.get(), &info) != 0) {
    result.problem = errno_text(errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = not_a_file_problem(info.st_mode);
    return result;
  }
  result.status = ReadStatus::Failed;
  if (static_cast<std::size_t>(info.st_size) > max_preference_file_bytes) {
    result.problem =
        "it is larger than " + std::to_string(max_preference_file_bytes >> 20) + " MiB";
    return result;
  }
  std::string contents;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.problem = errno_text(errno);
      return result;
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
    // The file may grow after fstat; the cap holds for what is read.
    if (contents.size() > max_preference_file_bytes) {
      result.problem =
          "it is larger than " + std::to_string(max_preference_file_bytes >> 20) + " MiB";
      return result;
    }
  }
  result.status = ReadStatus::Ok;
  result.contents = std::move(contents);
  return result;
}

std::optional<WriteFailure> write_preference_file(const std::filesystem::path& named,
                                                  std::string_view contents, FileAccess access) {
  const Result<std::filesystem::path> followed = followed_path(named);
  if (!followed) return WriteFailure{WriteStep::BrokenLink, ENOENT};
  // The temporary file goes beside the file the link leads to, so the rename stays in one
  // folder (one file system) and replaces that file, not the link.
  const std::filesystem::path& path = *followed;
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return WriteFailure{WriteStep::CreateDirectory, ec.value()};
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    return WriteFailure{WriteStep::NotAFile, 0};

  const std::filesystem::path tmp = temporary_path_for(path);
  int raw_fd = -1;
  if (auto failure = open_locked_temporary(tmp, access, raw_fd)) return failure;
  FileDescriptor fd(raw_fd);

  const auto fail_and_remove = [&](WriteStep step) {
    const int error_number = errno;
    ::unlink(tmp.c_str());
    return WriteFailure{step, error_number};
  };
  if (!write_all(fd.get(), contents)) return fail_and_remove(WriteStep::Write);
  if (::fsync(fd.get()) != 0) return fail_and_remove(WriteStep::Sync);
  // The rename happens while we still hold the lock, so no other saver can be writing into
  // this file when it becomes the live one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail_and_remove(WriteStep::Rename);

  // Makes the rename itself survive a power cut. Some file systems refuse to sync a folder
  // (EINVAL); the new contents are in place either way, so a failure here is not reported.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return std::nullopt;
}

std::optional<std::string> readable_by_others(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return std::nullopt;
  return "can be read by other users; make it private with: chmod 600 " + path.string();
}

std::string system_error_text(int error_number) {
  return errno_text(error_number);
}

}  // namespace tiltaim
