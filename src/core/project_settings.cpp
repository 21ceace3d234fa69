#include "core/project_settings.h"

#include <array>

namespace tiltaim {
namespace {

constexpr std::array<std::string_view, 2> kLayerNames = {"Default", "Particle"};

}  // namespace

std::span<const InputButtonSetting> input_button_settings() {
  static const std::vector<InputButtonSetting> table = {
      {"Fire", {{}, {MouseButton::Left}}},
      {"Reload", {{}, {MouseButton::Right, MouseButton::Middle}}},
      {"Cancel", {{Key::Escape}, {}}},
  };
  return table;
}

int layer_index(std::string_view name) {
  for (size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::uint32_t layer_bit(int layer) {
  return layer >= 0 && layer < 32 ? std::uint32_t{1} << layer : 0;
}

std::uint32_t layer_collision_mask(int layer) {
  return layer_bit(layer);
}

}  // namespace tiltaim
