/*
 * Works out the size a window opens at purely from the densities and sizes passed in, keeping no
 * state. xft_dpi and dpi_of each yield a density or nothing, and desktop_scale turns the preferred
 * one into a scale. usable_area and fit_window_size both take that scale, so it has to be known
 * before the room is measured and the wanted size is shrunk into it.
 */
#include "platform/sdl/window_size.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tiltaim {

float desktop_scale_for_dpi(float dpi) {
  if (!(dpi >= 144.0f)) return 1.0f;
  // The small term keeps a density just under a step from losing it: 191.99 dpi gives 3.9998, then
  // 4.0008, which floors to 4 and halves to 2.
  return std::floor(dpi / 96.0f * 2.0f + 1e-3f) / 2.0f;
}

float desktop_scale(std::optional<float> resource_dpi, std::optional<float> monitor_dpi) {
  if (resource_dpi) return desktop_scale_for_dpi(*resource_dpi);
  if (monitor_dpi) return desktop_scale_for_dpi(*monitor_dpi);
  return 1.0f;
}

std::optional<float> dpi_of(Resolution pixels, int width_mm, int height_mm) {
  if (width_mm <= 0 || height_mm <= 0 || pixels.width_px <= 0 || pixels.height_px <= 0)
    return std::nullopt;
  const float w_px = static_cast<float>(pixels.width_px);
  const float h_px = static_cast<float>(pixels.height_px);
  const float w_mm = static_cast<float>(width_mm);
  const float h_mm = static_cast<float>(height_mm);
  // Square pixels give the same shape in pixels and millimetres; a rotated output's size is
  // given unrotated (the diagonal is the same either way).
  const auto near = [](float a, float b) { return a / b > 0.8f && a / b < 1.25f; };
  const float shape = w_px / h_px;
  if (!near(shape, w_mm / h_mm) && !near(shape, h_mm / w_mm)) return std::nullopt;
  const float dpi = std::hypot(w_px, h_px) / (std::hypot(w_mm, h_mm) / 25.4f);
  // The shape test alone lets an aspect ratio through: 1920 x 1080 over 16 x 9 mm matches, but
  // comes to about 3050 dpi and is dropped here.
  if (dpi < 48.0f || dpi > 600.0f) return std::nullopt;
  return dpi;
}

Resolution usable_area(Resolution screen, std::optional<Resolution> work_area, bool decorated,
                       float scale) {
  Resolution area = screen;
  if (work_area) {
    area = *work_area;
    if (decorated) area.height_px -= static_cast<int>(std::lround(kTitleBarAllowance_px * scale));
  } else {
    const int margin = static_cast<int>(std::lround(kScreenMargin_px * scale));
    area.width_px -= margin;
    area.height_px -= margin;
  }
  // A screen too small for the margin is used whole.
  if (area.width_px <= 0 || area.height_px <= 0) return screen;
  return area;
}

Resolution fit_window_size(Resolution wanted, float scale, Resolution usable) {
  float w = static_cast<float>(wanted.width_px) * scale;
  float h = static_cast<float>(wanted.height_px) * scale;
  if (usable.width_px > 0 && usable.height_px > 0 && w > 0.0f && h > 0.0f) {
    // One factor for both sides keeps the shape, and the 1 stops a small window from growing: 600
    // x 1200 in 1366 x 700 shrinks by 0.583 to 350 x 700.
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
    // strtof needs a terminated string, which a view into the resources is not.
    const std::string value(line.substr(kName.size()));
    char* rest = nullptr;
    const float dpi = std::strtof(value.c_str(), &rest);
    if (rest == value.c_str() || !(dpi > 0.0f) || !std::isfinite(dpi)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

}  // namespace tiltaim
