#pragma once
// RGBA colour, each channel a float from 0 to 1.

namespace tiltaim {

struct Colour {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  friend constexpr bool operator==(Colour, Colour) = default;
};

}  // namespace tiltaim
