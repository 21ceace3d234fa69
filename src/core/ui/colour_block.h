#pragma once
// The tints of an interactive widget's four states, multiplied into its target graphic's colour.

#include "core/colour.h"

namespace tiltaim {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColourBlock {
  Colour normal;
  Colour highlighted;  // a mouse pointer over it
  Colour pressed;      // held down by a pointer that is still over it
  Colour disabled;     // not interactable

  constexpr Colour of(SelectionState state) const {
    switch (state) {
      case SelectionState::Highlighted:
        return highlighted;
      case SelectionState::Pressed:
        return pressed;
      case SelectionState::Disabled:
        return disabled;
      case SelectionState::Normal:
        break;
    }
    return normal;
  }
};

}  // namespace tiltaim
