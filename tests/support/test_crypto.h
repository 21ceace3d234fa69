/*
 * Gives tests one shared Crypto, built on first use and kept until the process ends, and converts
 * known-answer vectors between hex text and bytes.
 */
#pragma once
// The libsodium backend of core/crypto.h for tests (link tiltaim_platform_sodium), and hex
// helpers for known-answer vectors.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sodium/sodium_crypto.h"

namespace tiltaim::test {

inline const Crypto& test_crypto() {
  static const SodiumCrypto crypto = SodiumCrypto::create().value();
  return crypto;
}

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  // Takes two digits a step, so a lone last digit is dropped: "abc" gives the single byte 0xab.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> array_from_hex(std::string_view hex) {
  // Zero-filled first, so a short vector leaves zeros at the end; a long one is cut to N.
  std::array<std::uint8_t, N> out{};
  const auto bytes = from_hex(hex);
  std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
  return out;
}

inline std::string to_hex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace tiltaim::test
