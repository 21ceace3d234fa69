// The Windows side of preference_file_io.h, in Win32 calls: the C runtime's POSIX look-alikes
// neither lock, nor replace a file in one step, nor set an access list.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/preference_file_io.h"
#include "platform/prefs/windows_file_security.h"
#include "platform/windows/wide_text.h"

namespace tiltaim {
namespace {

// Closes a handle on every path out of a function.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void close() {
    if (valid()) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

bool missing(DWORD error) {
  // A path whose folder does not exist, or whose "folder" is a file, names no file.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME;
}

std::string not_a_file_problem(DWORD attributes, DWORD type) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder, not a file";
  if (type == FILE_TYPE_PIPE) return "it is a named pipe, not a regular file";
  if (type == FILE_TYPE_CHAR) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// Makes `folder` and the folders above it that are missing.
DWORD create_folders(const std::filesystem::path& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_SUCCESS : ERROR_DIRECTORY;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder)
    if (const DWORD error = create_folders(parent); error != ERROR_SUCCESS) return error;
  if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return ERROR_SUCCESS;
  return GetLastError();
}

bool write_all(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Renames the open file `file` to `target`, replacing what is there, in one step of the file
// system. Done through the handle, which the writer keeps open without sharing until then (it
// is the save's lock, and a rename by name would need a second open that the lock refuses). Unlike
// ReplaceFileW, the file keeps its own access list instead of taking over the replaced file's, so
// an owner-only key stays owner-only.
// FIXME: the rename fails (access denied) while another program holds `target` open without
// sharing it for deletion (a virus scanner, an editor); the store retries at its next write
// interval, but a save at exit is then lost, with a logged line.
bool rename_over(HANDLE file, const std::filesystem::path& target) {
  const std::wstring name = std::filesystem::absolute(target).wstring();
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// Makes `<path>.tmp` afresh and keeps it open without sharing: a second saver's open fails
// with a sharing violation until this one has renamed the file into place and closed it, so
// the handle is the save's lock. A temporary file left by a run that died is deleted, never
// reused: CreateFileW gives its access list only to a file it makes, and the old file's list
// may let others read (setting a list on an open file instead is not kept by Wine, whose files
// take their access from Unix mode bits).
std::optional<WriteFailure> open_locked_temporary(const std::filesystem::path& tmp,
                                                  OwnerOnlySecurity* owner_only,
                                                  HANDLE& handle_out) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    handle_out = CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, 0,
                             owner_only ? owner_only->attributes() : nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_out != INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return WriteFailure{WriteStep::Busy, 0};
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return WriteFailure{WriteStep::OpenTemporary, static_cast<int>(error)};
    // Opened without sharing too, so a file another saver holds is never deleted under it.
    Handle stale(CreateFileW(tmp.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!stale.valid()) {
      error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION) return WriteFailure{WriteStep::Busy, 0};
      if (error == ERROR_FILE_NOT_FOUND) continue;  // its saver renamed it meanwhile
      return WriteFailure{WriteStep::OpenTemporary, static_cast<int>(error)};
    }
    FILE_DISPOSITION_INFO remove{TRUE};
    if (!SetFileInformationByHandle(stale.get(), FileDispositionInfo, &remove, sizeof remove))
      return WriteFailure{WriteStep::OpenTemporary, static_cast<int>(GetLastError())};
  }
  return WriteFailure{WriteStep::Busy, 0};
}

}  // namespace

Result<std::filesystem::path> followed_path(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  // Opening follows every link to the end; the handle then names where it led.
  Handle end(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!end.valid()) {
    const DWORD error = GetLastError();
    if (missing(error))
      return Error{"it is a symbolic link that leads to a file that does not exist"};
    return Error{"it is a symbolic link that cannot be followed (" + windows_error_text(error) +
                 ")"};
  }
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(end.get(), name.data(), static_cast<DWORD>(name.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
      return Error{"it is a symbolic link that cannot be followed (" +
                   windows_error_text(GetLastError()) + ")"};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(length + 1);
  }
  // The final name comes in the long-path form, \\?\C:\... or \\?\UNC\server\share\...
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
    name = L"\\\\" + name.substr(8);
  else if (name.rfind(L"\\\\?\\", 0) == 0)
    name = name.substr(4);
  return std::filesystem::path(name);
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
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Error{windows_error_text(GetLastError())};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Error{not_a_file_problem(attributes, 0)};
  constexpr int kMostBackups = 1000;
  for (int n = 1; n <= kMostBackups; ++n) {
    std::filesystem::path aside = corrupt_path_for(path);
    if (n > 1) {
      aside += ".";
      aside += std::to_string(n);
    }
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing name in the same step, so
    // an earlier backup is never overwritten.
    if (MoveFileExW(path.c_str(), aside.c_str(), 0)) return aside;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    return Error{windows_error_text(error)};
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
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (missing(error))
      result.status = ReadStatus::Missing;
    else
      result.problem = windows_error_text(error);
    return result;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    result.problem = not_a_file_problem(data.dwFileAttributes, 0);
    return result;
  }
  // Shared for deleting too, so that another process's save can rename over the file while it
  // is read here.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (missing(error))
      result.status = ReadStatus::Missing;
    else
      result.problem = windows_error_text(error);
    return result;
  }
  // A device name (NUL, CON, COM1) opens as a character device.
  if (const DWORD type = GetFileType(file.get()); type != FILE_TYPE_DISK) {
    result.problem = not_a_file_problem(0, type);
    return result;
  }
  result.status = ReadStatus::Failed;
  const std::string too_large =
      "it is larger than " + std::to_string(max_preference_file_bytes >> 20) + " MiB";
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    result.problem = windows_error_text(GetLastError());
    return result;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > max_preference_file_bytes) {
    result.problem = too_large;
    return result;
  }
  std::string contents;
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
      result.problem = windows_error_text(GetLastError());
      return result;
    }
    if (n == 0) break;
    contents.append(buffer, n);
    if (contents.size() > max_preference_file_bytes) {
      result.problem = too_large;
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
  if (!followed) return WriteFailure{WriteStep::BrokenLink, ERROR_FILE_NOT_FOUND};
  const std::filesystem::path& path = *followed;
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (const DWORD error = create_folders(folder); error != ERROR_SUCCESS)
    return WriteFailure{WriteStep::CreateDirectory, static_cast<int>(error)};
  const DWORD existing = GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY))
    return WriteFailure{WriteStep::NotAFile, 0};

  std::unique_ptr<OwnerOnlySecurity> owner_only;
  if (access == FileAccess::OwnerOnly) {
    owner_only = OwnerOnlySecurity::for_current_user();
    if (!owner_only)
      return WriteFailure{WriteStep::OpenTemporary, static_cast<int>(GetLastError())};
  }
  const std::filesystem::path tmp = temporary_path_for(path);
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (auto failure = open_locked_temporary(tmp, owner_only.get(), opened)) return failure;
  Handle file(opened);
  const auto fail_and_remove = [&](WriteStep step) {
    const DWORD error = GetLastError();
    file.close();
    DeleteFileW(tmp.c_str());
    return WriteFailure{step, static_cast<int>(error)};
  };
  if (!write_all(file.get(), contents)) return fail_and_remove(WriteStep::Write);
  if (!FlushFileBuffers(file.get())) return fail_and_remove(WriteStep::Sync);
  // NTFS logs the rename in its journal, so after a power cut the name leads to the old file or
  // the new one in full; there is no folder to sync as on POSIX.
  if (!rename_over(file.get(), path)) return fail_and_remove(WriteStep::Rename);
  return std::nullopt;
}

std::optional<std::string> readable_by_others(const std::filesystem::path& path) {
  return windows_readable_by_others(path);
}

std::string system_error_text(int error_number) {
  return windows_error_text(static_cast<DWORD>(error_number));
}

}  // namespace tiltaim
