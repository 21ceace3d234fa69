#pragma once
// File names as SDL takes them, UTF-8 on every system, to and from std::filesystem::path (whose
// narrow strings are the ANSI code page on Windows, not UTF-8).

#include <filesystem>
#include <string>

namespace tiltaim {

inline std::filesystem::path path_from_utf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace tiltaim
