/*
 * Turns public keys into hexadecimal names, normalises such names from text and shortens them for
 * display; both full forms are lowercase, so plain string comparison matches them.
 */
#include "core/net/fingerprint.h"

#include <cctype>

namespace tiltaim {

std::string fingerprint_of(const Crypto& crypto, const PublicKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const Hash digest = crypto.hash({key});
  std::string text;
  text.reserve(kFingerprintDigits);
  for (const std::uint8_t byte : digest) {
    // High four bits first: byte 0x3f adds '3', then 'f'.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<std::string> parse_fingerprint(std::string_view text) {
  if (text.size() != kFingerprintDigits) return std::nullopt;
  std::string out;
  out.reserve(kFingerprintDigits);
  for (const char c : text) {
    // The cast matters: a negative char passed to isxdigit or tolower is undefined behaviour.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string short_fingerprint(std::string_view fingerprint) {
  std::string out;
  for (std::size_t i = 0; i < 16 && i < fingerprint.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += fingerprint[i];
  }
  return out;
}

}  // namespace tiltaim
