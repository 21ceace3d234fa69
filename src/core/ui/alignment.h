#pragma once
// Where content sits inside a larger box: used for a layout group's children and a text's lines.

#include "core/vector.h"

namespace tiltaim {

enum class Alignment {
  UpperLeft,
  UpperCentre,
  UpperRight,
  MiddleLeft,
  MiddleCentre,
  MiddleRight,
  LowerLeft,
  LowerCentre,
  LowerRight
};

// The share of the free space that goes before the content: x from the left edge and y from the
// top edge, each 0, 0.5 or 1.
constexpr Vec2 alignment_fractions(Alignment alignment) {
  const int index = static_cast<int>(alignment);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

}  // namespace tiltaim
