#include "platform/prefs/default_preferences_path.h"

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace tiltaim {
namespace {

// The variable is read first, as XDG_CONFIG_HOME is on POSIX, so a script or a test can point
// one run elsewhere; Windows sets it to the known folder's path in every session anyway.
std::filesystem::path absolute_from_env(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length <= 1) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  std::filesystem::path p(value);
  return p.is_absolute() ? p : std::filesystem::path();
}

std::filesystem::path roaming_app_data_folder() {
  PWSTR folder = nullptr;
  std::filesystem::path p;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK)
    p = folder;
  // Freed whether or not the call succeeded, as its contract asks.
  CoTaskMemFree(folder);
  return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path default_preferences_path(std::string_view role) {
  std::filesystem::path config = absolute_from_env(L"APPDATA");
  if (config.empty()) config = roaming_app_data_folder();
  if (config.empty()) return {};
  return config / "tiltaim" / (std::string(role) + ".prefs");
}

}  // namespace tiltaim
