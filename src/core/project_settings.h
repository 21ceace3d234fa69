#pragma once
// The project's settings table: the named input buttons with what each one answers to, and the
// named layers with which layers touch each other in the physics of effects. Every part of the
// program reads them here; nothing else lists bindings or layers.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/input.h"

namespace tiltaim {

struct InputButtonSetting {
  std::string_view name;
  ButtonBinding binding;
};

// "Fire" answers to the left mouse button (which the desktop presses when the driving phone
// fires), "Reload" to the right and middle mouse buttons (the phone's special action presses one
// of them), "Cancel" to Escape.
std::span<const InputButtonSetting> input_button_settings();

// Layers by index: 0 "Default", 1 "Particle" (break-up fragments).
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerParticle = 1;
// The index of a named layer, or -1 when the project has no layer of that name.
int layer_index(std::string_view name);
// The bit of a layer in collision groups and masks.
std::uint32_t layer_bit(int layer);
// The layers whose bodies a body of `layer` collides with, as bits: each layer only with itself,
// so fragments bounce off fragments and nothing else.
std::uint32_t layer_collision_mask(int layer);

}  // namespace tiltaim
