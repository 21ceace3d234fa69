#pragma once
// A fresh folder that a test may make unreadable or unwritable, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/process.h"

namespace tiltaim {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder() {
    // A test may have taken permissions away; give them back so the folder can go.
    std::error_code ec;
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  test::TempDir dir_;  // removed with its contents after the destructor's body has run
};

inline void write_text_file(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

}  // namespace tiltaim
