#include "core/net/pairing_code.h"

#include <cstdio>

namespace tiltaim {
Hash pairing_commitment(const Crypto& crypto, const PairingNonce& desktop_nonce) {
  return crypto.hash({bytes_of("tiltaim pairing commitment"), desktop_nonce});
}

std::string pairing_code(const Crypto& crypto, const Hash& handshake_hash,
                         const PairingNonce& phone_nonce, const PairingNonce& desktop_nonce) {
  const Hash digest =
      crypto.hash({bytes_of("tiltaim pairing code"), handshake_hash, phone_nonce, desktop_nonce});
  // 64 bits reduced modulo a million: the bias is below one part in ten billion.
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{digest[static_cast<size_t>(i)]} << (8 * i);
  char text[8];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(value % 1000000u));
  return text;
}

}  // namespace tiltaim
