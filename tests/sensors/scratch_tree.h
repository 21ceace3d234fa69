#pragma once
// A fresh folder for fake sysfs trees and replay files, removed with everything in it; unlike a
// plain TempDir it writes files at any depth.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"

namespace tiltaim {

class ScratchTree {
 public:
  const std::filesystem::path& root() const { return dir_.path(); }
  // Writes (or rewrites in place, as sysfs values change) root/relative.
  std::filesystem::path write(const std::string& relative, const std::string& text) const {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

 private:
  test::TempDir dir_;
};

}  // namespace tiltaim
