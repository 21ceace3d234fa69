#pragma once
// The cryptographic primitives the networking layer builds its handshake and sealed messages
// from, and the identity key file its key pair: X25519 key agreement, the ChaCha20-Poly1305
// AEAD, SHA-256 and HMAC-SHA-256, and a system random source. Backend: platform/sodium (the
// only one). Everything is stateless and may be called from any thread.
//
// Secrets (secret keys, session keys, shared secrets) are held in SecretBytes, which wipes its
// bytes when it goes away; public keys and hashes are plain arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tiltaim {

inline constexpr std::size_t kKeyBytes = 32;      // X25519 keys, AEAD keys
inline constexpr std::size_t kHashBytes = 32;     // SHA-256
inline constexpr std::size_t kAeadTagBytes = 16;  // Poly1305

using ByteView = std::span<const std::uint8_t>;
using PublicKey = std::array<std::uint8_t, kKeyBytes>;
using Hash = std::array<std::uint8_t, kHashBytes>;

// The bytes of a text, for labels mixed into hashes.
inline ByteView bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Overwrites `bytes` with zeros in a way the compiler may not remove.
void wipe_bytes(std::span<std::uint8_t> bytes);

// A fixed-size secret that is wiped when destroyed or overwritten.
template <std::size_t N>
class SecretBytes {
 public:
  SecretBytes() = default;
  SecretBytes(const SecretBytes& other) = default;
  SecretBytes& operator=(const SecretBytes& other) = default;
  ~SecretBytes() { wipe_bytes(bytes_); }

  std::array<std::uint8_t, N>& bytes() { return bytes_; }
  const std::array<std::uint8_t, N>& bytes() const { return bytes_; }
  ByteView view() const { return bytes_; }
  void clear() { wipe_bytes(bytes_); }

 private:
  std::array<std::uint8_t, N> bytes_{};
};

using SecretKey = SecretBytes<kKeyBytes>;
using SymmetricKey = SecretBytes<kKeyBytes>;

struct KeyPair {
  PublicKey public_key{};
  SecretKey secret_key;
};

class Crypto {
 public:
  virtual ~Crypto() = default;

  // Fills `out` from the system's cryptographic random source.
  virtual void random_bytes(std::span<std::uint8_t> out) const = 0;

  // A fresh X25519 key pair.
  virtual KeyPair generate_key_pair() const = 0;
  // The public key that belongs to `secret`.
  virtual PublicKey public_key_of(const SecretKey& secret) const = 0;
  // X25519 of our secret and their public key into `shared`. False when their key is one of the
  // few points that give an all-zero result (a peer forcing a known secret): never use it.
  virtual bool agree(const SecretKey& mine, const PublicKey& theirs,
                     SecretBytes<kKeyBytes>& shared) const = 0;

  // ChaCha20-Poly1305 (the IETF form) with the 96-bit nonce made of 32 zero bits and then
  // `nonce` little-endian. `out` must hold plain.size() + kAeadTagBytes bytes: the ciphertext,
  // then the tag. `out` may not overlap `plain`.
  virtual void seal(const SymmetricKey& key, std::uint64_t nonce, ByteView associated,
                    ByteView plain, std::span<std::uint8_t> out) const = 0;
  // The inverse: false (and `plain_out` zeroed) when the tag does not verify, that is when the
  // ciphertext, the associated data, the nonce or the key differ from the sealing. `plain_out`
  // must hold sealed.size() - kAeadTagBytes bytes; `sealed` shorter than a tag never opens.
  virtual bool open(const SymmetricKey& key, std::uint64_t nonce, ByteView associated,
                    ByteView sealed, std::span<std::uint8_t> plain_out) const = 0;

  // SHA-256 of the concatenation of `parts`.
  Hash hash(std::initializer_list<ByteView> parts) const {
    return hash_parts(std::span(parts.begin(), parts.size()));
  }
  // HMAC-SHA-256 under `key` (any length) of the concatenation of `parts`.
  Hash hmac(ByteView key, std::initializer_list<ByteView> parts) const {
    return hmac_parts(key, std::span(parts.begin(), parts.size()));
  }

 protected:
  virtual Hash hash_parts(std::span<const ByteView> parts) const = 0;
  virtual Hash hmac_parts(ByteView key, std::span<const ByteView> parts) const = 0;
};

}  // namespace tiltaim
