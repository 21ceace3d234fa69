#pragma once
// The 6-digit code that both screens show while a phone asks a desktop to pair, so that the
// desktop's user can tell that the phone in their hand is the one asking and that no one sits
// in between.
//
// A code taken from the handshake hash alone could be chosen by a device in the middle: it
// finishes the handshake with the phone, then tries variants of its own last message to the
// desktop until the two codes agree (a million tries take a second). So each side adds a
// random nonce, the desktop committing to its nonce before it sees the phone's:
//   1. the desktop's second handshake message carries commitment(desktop nonce);
//   2. the phone's third message carries its own nonce;
//   3. the desktop then reveals its nonce, and the phone checks it against the commitment.
// The code digests the final handshake hash and both nonces. Whoever sits in between has
// committed to everything before learning the other side's nonce, so the two codes agree only
// by a one-in-a-million chance, and each try costs a request that the user sees.

#include <array>
#include <cstdint>
#include <string>

#include "core/crypto.h"

namespace tiltaim {

inline constexpr std::size_t kPairingNonceBytes = 32;
using PairingNonce = std::array<std::uint8_t, kPairingNonceBytes>;

Hash pairing_commitment(const Crypto& crypto, const PairingNonce& desktop_nonce);

// Six decimal digits, leading zeros kept ("004217").
std::string pairing_code(const Crypto& crypto, const Hash& handshake_hash,
                         const PairingNonce& phone_nonce, const PairingNonce& desktop_nonce);

}  // namespace tiltaim
