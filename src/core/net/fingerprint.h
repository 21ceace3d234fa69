#pragma once
// A device's fingerprint: the SHA-256 of its long-term public key as 64 lowercase hexadecimal
// digits. It names a device in the trusted lists, in the log and on the command line; it is
// not secret, and the key cannot be found from it.

#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.h"

namespace tiltaim {

inline constexpr std::size_t kFingerprintDigits = 2 * kHashBytes;

std::string fingerprint_of(const Crypto& crypto, const PublicKey& key);

// The fingerprint in `text` (64 hexadecimal digits in either case, nothing else) in its
// lowercase form, or nothing.
std::optional<std::string> parse_fingerprint(std::string_view text);

// The first 16 digits in groups of four ("3f2a 91bc 0d4e 7a10"), for people to compare.
std::string short_fingerprint(std::string_view fingerprint);

}  // namespace tiltaim
