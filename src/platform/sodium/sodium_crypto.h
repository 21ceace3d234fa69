#pragma once
// The cryptographic primitives of core/crypto.h over libsodium.
// Supports: everything core/crypto.h names (X25519, IETF ChaCha20-Poly1305, SHA-256,
// HMAC-SHA-256, the system random source). Does not support: other algorithms, hardware keys.

#include "core/crypto.h"
#include "core/result.h"

namespace tiltaim {

class SodiumCrypto final : public Crypto {
 public:
  // Initialises libsodium (once per process); fails only when the system gives it no random
  // source.
  static Result<SodiumCrypto> create();

  void random_bytes(std::span<std::uint8_t> out) const override;
  KeyPair generate_key_pair() const override;
  PublicKey public_key_of(const SecretKey& secret) const override;
  bool agree(const SecretKey& mine, const PublicKey& theirs,
             SecretBytes<kKeyBytes>& shared) const override;
  void seal(const SymmetricKey& key, std::uint64_t nonce, ByteView associated, ByteView plain,
            std::span<std::uint8_t> out) const override;
  bool open(const SymmetricKey& key, std::uint64_t nonce, ByteView associated, ByteView sealed,
            std::span<std::uint8_t> plain_out) const override;

 protected:
  Hash hash_parts(std::span<const ByteView> parts) const override;
  Hash hmac_parts(ByteView key, std::span<const ByteView> parts) const override;

 private:
  SodiumCrypto() = default;
};

}  // namespace tiltaim
