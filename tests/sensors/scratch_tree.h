#pragma once
// A fresh folder under the system's temporary folder for fake sysfs trees and replay files,
// removed with everything in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tiltaim {

class ScratchTree {
 public:
  ScratchTree() {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() /
            ("tiltaim-sensors-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(root_);
  }
  ~ScratchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes (or rewrites in place, as sysfs values change) root/relative.
  std::filesystem::path write(const std::string& relative, const std::string& text) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tiltaim
