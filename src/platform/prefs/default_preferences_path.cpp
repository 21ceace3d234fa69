/*
 * Finds the preferences file's path by trying one source after another; the helpers return an
 * empty path for "not usable", which sends the caller on to the next source.
 */
#include "platform/prefs/default_preferences_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tiltaim {
namespace {

std::filesystem::path absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path p(value);
  return p.is_absolute() ? p : std::filesystem::path();
}

std::filesystem::path home_from_password_database() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, so a fixed size stands in.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an entry yields 0 with `found` null, so both are tested. The entry's strings
  // live in `buffer`; the path below copies them.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || !*found->pw_dir) {
    return {};
  }
  std::filesystem::path p(found->pw_dir);
  return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path default_preferences_path(std::string_view role) {
  std::filesystem::path config = absolute_from_env("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::filesystem::path home = absolute_from_env("HOME");
    if (home.empty()) home = home_from_password_database();
    if (home.empty()) return {};
    config = home / ".config";
  }
  return config / "tiltaim" / (std::string(role) + ".prefs");
}

}  // namespace tiltaim
