/*
 * Finds the first usable connector by reading small sysfs text files: it collects the directories
 * that have a status file, sorts them, and returns the first mode that parses.
 */
#include "platform/inject/drm_display_size.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tiltaim {
namespace {

// A file that is missing or unreadable gives an empty string, not an error.
std::string first_line(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::optional<Resolution> drm_display_size(const std::string& root) {
  std::error_code error;
  std::vector<std::filesystem::path> connectors;
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    if (std::filesystem::exists(entry.path() / "status")) connectors.push_back(entry.path());
  // Directory order is arbitrary; card0-DP-1 before card0-HDMI-A-1 every time.
  std::sort(connectors.begin(), connectors.end());
  for (const auto& connector : connectors) {
    if (first_line(connector / "status") != "connected") continue;
    const std::string enabled = first_line(connector / "enabled");
    // A missing enabled file does not rule the connector out.
    if (!enabled.empty() && enabled != "enabled") continue;
    const std::string mode = first_line(connector / "modes");  // "1920x1080", maybe "i" after
    Resolution size;
    // 1920x1080i still gives 1920 by 1080, as parsing stops after the second number.
    if (std::sscanf(mode.c_str(), "%dx%d", &size.width_px, &size.height_px) == 2 &&
        size.width_px > 0 && size.height_px > 0)
      return size;
  }
  return std::nullopt;
}

}  // namespace tiltaim
