#pragma once
// Who may read a secret file on Windows, where mode bits do not exist and access is an access
// list (DACL) on each file. Windows only; used by preference_file_io_windows.cpp.
// A file made in %APPDATA% inherits its folder's list, which grants the user, the system account
// and the administrators; a secret key must not depend on that (a profile moved, a folder shared
// or a list changed by hand), so it gets a protected list of its own: protected, so that no
// rule of a parent folder is inherited into it, now or when the parent's list changes later.
// Supports: the current process's user (its token's user, also when it runs elevated).
// Does not: judge deny rules (a list that denies a reader after granting it still counts as
// readable), conditional rules (counted as readable by others).

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tiltaim {

// A security descriptor whose protected DACL grants full access to the current user alone, for
// CreateFileW and SetSecurityInfo. It points into itself, so it stays where it was made.
class OwnerOnlySecurity {
 public:
  // Empty when the process's user cannot be read (then nothing secret should be written).
  static std::unique_ptr<OwnerOnlySecurity> for_current_user();

  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  PACL dacl() { return reinterpret_cast<PACL>(acl_.data()); }

 private:
  OwnerOnlySecurity() = default;

  std::vector<BYTE> user_sid_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// The current process's user SID, as bytes; empty when it cannot be read.
std::vector<BYTE> current_user_sid();

// "S-1-5-21-…", or "" when `sid` is not valid.
std::string sid_text(PSID sid);

// See readable_by_others() in preference_file_io.h; this is its Windows side.
std::optional<std::string> windows_readable_by_others(const std::filesystem::path& path);

}  // namespace tiltaim
