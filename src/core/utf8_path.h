#pragma once
// File names as the program keeps them, UTF-8 on every system (the command line, SDL, messages),
// to and from std::filesystem::path. On Windows the C++ library reads a path's narrow string byte
// by byte (each byte one character) rather than as UTF-8, so a name beyond ASCII must come in as
// UTF-8 explicitly; it gives UTF-8 back, which utf8_of says outright.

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
