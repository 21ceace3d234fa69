#pragma once
// What the Windows check programs share: a check that prints its verdict and counts failures,
// and a scratch folder of their own under the user's temporary folder.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tiltaim::checks {

inline int failures = 0;

inline void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

// Wine keeps no access lists of its own: a file's list is made from its Unix mode bits (the
// owner, SYSTEM always, Everyone for the "other" bits), and whether it is protected is not kept.
inline bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Exit code of a check program.
inline int result() {
  return failures == 0 ? 0 : 1;
}

// A new, empty folder, removed with what is in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::filesystem::path(temp) /
            (std::string("tiltaim-") + name + "-" + std::to_string(GetCurrentProcessId()));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tiltaim::checks
