#pragma once
// Checked handles to the bodies and colliders of a physics backend. A handle is a slot index and
// the generation the slot had when the thing was made; once the thing is destroyed its slot's
// generation moves on, so an old handle reads as invalid instead of reaching a newer occupant.
// Index 0 is never used: a zero handle is the null handle.

#include <cstdint>

namespace tiltaim {

template <class Tag>
struct PhysicsId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  friend bool operator==(PhysicsId, PhysicsId) = default;
};

}  // namespace tiltaim
