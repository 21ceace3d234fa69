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

// Channel by channel, as a tint applies to a colour. Channels may leave 0..1 (a tint above 1
// brightens); whoever draws clamps them.
constexpr Colour multiply(Colour a, Colour b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace tiltaim
