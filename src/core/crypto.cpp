#include "core/crypto.h"

namespace tiltaim {

void wipe_bytes(std::span<std::uint8_t> bytes) {
  // Stores through a volatile pointer are observable, so they survive dead-store elimination.
  volatile std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace tiltaim
