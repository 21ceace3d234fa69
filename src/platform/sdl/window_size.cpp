#include "platform/sdl/window_size.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tiltaim {

float desktop_scale_for_dpi(float dpi) {
  if (!(dpi >= 144.0f)) return 1.0f;
  return std::floor(dpi / 96.0f * 2.0f + 1e-3f) / 2.0f;
}

Resolution fit_window_size(Resolution wanted, float scale, Resolution usable) {
  float w = static_cast<float>(wanted.width_px) * scale;
  float h = static_cast<float>(wanted.height_px) * scale;
  if (usable.width_px > 0 && usable.height_px > 0 && w > 0.0f && h > 0.0f) {
    const float shrink = std::min(
        {1.0f, static_cast<float>(usable.width_px) / w, static_cast<float>(usable.height_px) / h});
    w *= shrink;
    h *= shrink;
  }
  return {std::max(1, static_cast<int>(std::lround(w))),
          std::max(1, static_cast<int>(std::lround(h)))};
}

std::optional<float> xft_dpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  for (size_t start = 0; start < resources.size();) {
    size_t end = resources.find('\n', start);
    if (end == std::string_view::npos) end = resources.size();
    const std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    const std::string value(line.substr(kName.size()));
    char* rest = nullptr;
    const float dpi = std::strtof(value.c_str(), &rest);
    if (rest == value.c_str() || !(dpi > 0.0f) || !std::isfinite(dpi)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

}  // namespace tiltaim
