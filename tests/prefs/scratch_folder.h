#pragma once
// A fresh folder that a test may make unreadable or unwritable, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <set>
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

// Every name under `dir` (relative to `root`), links not followed: compared before and after,
// it shows that nothing was made, moved or removed.
inline std::set<std::string> names_in(const std::filesystem::path& dir,
                                      const std::filesystem::path& root = {}) {
  const std::filesystem::path base = root.empty() ? dir : root;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().lexically_relative(base).string());
    // symlink_status: a link that loops or leads nowhere is a name, not an error.
    if (entry.symlink_status().type() == std::filesystem::file_type::directory)
      names.merge(names_in(entry.path(), base));
  }
  return names;
}

}  // namespace tiltaim
