#include "platform/sodium/sodium_crypto.h"

#include <sodium.h>

#include <algorithm>
#include <cassert>

namespace tiltaim {
namespace {

// The IETF nonce: 32 zero bits, then the 64-bit counter little-endian.
std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES> ietf_nonce(
    std::uint64_t counter) {
  std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES> nonce{};
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return nonce;
}

static_assert(crypto_scalarmult_curve25519_BYTES == kKeyBytes);
static_assert(crypto_scalarmult_curve25519_SCALARBYTES == kKeyBytes);
static_assert(crypto_aead_chacha20poly1305_IETF_KEYBYTES == kKeyBytes);
static_assert(crypto_aead_chacha20poly1305_IETF_ABYTES == kAeadTagBytes);
static_assert(crypto_hash_sha256_BYTES == kHashBytes);
static_assert(crypto_auth_hmacsha256_BYTES == kHashBytes);

}  // namespace

Result<SodiumCrypto> SodiumCrypto::create() {
  if (sodium_init() < 0)
    return Error{
        "cannot start the cryptography library (libsodium): the system gives it no random "
        "source; check that /dev/urandom is readable"};
  return SodiumCrypto();
}

void SodiumCrypto::random_bytes(std::span<std::uint8_t> out) const {
  randombytes_buf(out.data(), out.size());
}

KeyPair SodiumCrypto::generate_key_pair() const {
  KeyPair pair;
  random_bytes(pair.secret_key.bytes());
  pair.public_key = public_key_of(pair.secret_key);
  return pair;
}

PublicKey SodiumCrypto::public_key_of(const SecretKey& secret) const {
  PublicKey out{};
  // Fails only for an all-zero result, which the base point cannot give.
  (void)crypto_scalarmult_curve25519_base(out.data(), secret.bytes().data());
  return out;
}

bool SodiumCrypto::agree(const SecretKey& mine, const PublicKey& theirs,
                         SecretBytes<kKeyBytes>& shared) const {
  if (crypto_scalarmult_curve25519(shared.bytes().data(), mine.bytes().data(), theirs.data()) == 0)
    return true;
  shared.clear();
  return false;
}

void SodiumCrypto::seal(const SymmetricKey& key, std::uint64_t nonce, ByteView associated,
                        ByteView plain, std::span<std::uint8_t> out) const {
  assert(out.size() == plain.size() + kAeadTagBytes &&
         "SodiumCrypto::seal: out must hold the plaintext plus the tag");
  if (out.size() != plain.size() + kAeadTagBytes) return;
  const auto n = ietf_nonce(nonce);
  unsigned long long written = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), &written, plain.data(), plain.size(),
                                            associated.data(), associated.size(), nullptr, n.data(),
                                            key.bytes().data());
}

bool SodiumCrypto::open(const SymmetricKey& key, std::uint64_t nonce, ByteView associated,
                        ByteView sealed, std::span<std::uint8_t> plain_out) const {
  if (sealed.size() < kAeadTagBytes) return false;
  assert(plain_out.size() == sealed.size() - kAeadTagBytes &&
         "SodiumCrypto::open: plain_out must hold the sealed bytes minus the tag");
  if (plain_out.size() != sealed.size() - kAeadTagBytes) return false;
  const auto n = ietf_nonce(nonce);
  unsigned long long written = 0;
  std::uint8_t none = 0;  // libsodium wants somewhere to write even an empty plaintext
  if (crypto_aead_chacha20poly1305_ietf_decrypt(
          plain_out.empty() ? &none : plain_out.data(), &written, nullptr, sealed.data(),
          sealed.size(), associated.data(), associated.size(), n.data(), key.bytes().data()) == 0)
    return true;
  std::fill(plain_out.begin(), plain_out.end(), std::uint8_t{0});
  return false;
}

Hash SodiumCrypto::hash_parts(std::span<const ByteView> parts) const {
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  for (const ByteView part : parts) crypto_hash_sha256_update(&state, part.data(), part.size());
  Hash out{};
  crypto_hash_sha256_final(&state, out.data());
  return out;
}

Hash SodiumCrypto::hmac_parts(ByteView key, std::span<const ByteView> parts) const {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  for (const ByteView part : parts) crypto_auth_hmacsha256_update(&state, part.data(), part.size());
  Hash out{};
  crypto_auth_hmacsha256_final(&state, out.data());
  sodium_memzero(&state, sizeof state);
  return out;
}

}  // namespace tiltaim
