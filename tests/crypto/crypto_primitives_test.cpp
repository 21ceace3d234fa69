// The libsodium backend against published known answers (so that arguments are wired in the
// right order), and the AEAD's refusal of anything that differs from its sealing.

#include <gtest/gtest.h>

#include "support/test_crypto.h"

namespace tiltaim::test {
namespace {

// Fixed secret keys make every result predictable. Public keys are derived first, then each side
// combines its own secret with the other's public key.
TEST(CryptoPrimitives, X25519MatchesTheRfc7748Vectors) {
  const Crypto& crypto = test_crypto();
  KeyPair alice, bob;
  alice.secret_key.bytes() =
      array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  bob.secret_key.bytes() =
      array_from_hex<32>("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  alice.public_key = crypto.public_key_of(alice.secret_key);
  bob.public_key = crypto.public_key_of(bob.secret_key);
  EXPECT_EQ(to_hex(alice.public_key),
            "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(to_hex(bob.public_key),
            "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  SecretBytes<kKeyBytes> one, two;
  ASSERT_TRUE(crypto.agree(alice.secret_key, bob.public_key, one));
  ASSERT_TRUE(crypto.agree(bob.secret_key, alice.public_key, two));
  EXPECT_EQ(to_hex(one.view()), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  // Both sides must reach the same secret; the line above ties that value to the published one, so
  // two equally wrong results cannot pass.
  EXPECT_EQ(one.bytes(), two.bytes());
}

TEST(CryptoPrimitives, AgreementWithALowOrderPointIsRefused) {
  const Crypto& crypto = test_crypto();
  const KeyPair mine = crypto.generate_key_pair();
  SecretBytes<kKeyBytes> shared;
  // Filled with a non-zero pattern so the zeros expected below can only come from agree clearing
  // its output on refusal.
  shared.bytes().fill(0xAA);
  EXPECT_FALSE(crypto.agree(mine.secret_key, PublicKey{}, shared));  // the all-zero point
  EXPECT_EQ(shared.bytes(), (std::array<std::uint8_t, 32>{})) << "nothing usable is left behind";
}

// Hash and hmac take a list of parts and mark no boundaries between them: "a" with "bc" gives the
// digest of "abc", and so would "ab" with "c".
TEST(CryptoPrimitives, HashAndHmacMatchFips180AndRfc4231) {
  const Crypto& crypto = test_crypto();
  EXPECT_EQ(to_hex(crypto.hash({bytes_of("abc")})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(to_hex(crypto.hash({bytes_of("a"), bytes_of("bc")})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
      << "parts are hashed as one concatenation";
  EXPECT_EQ(to_hex(crypto.hmac(bytes_of("Jefe"),
                               {bytes_of("what do ya want "), bytes_of("for nothing?")})),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(CryptoPrimitives, SealedBytesOpenOnlyWithTheSameKeyNonceAndAssociatedData) {
  const Crypto& crypto = test_crypto();
  SymmetricKey key, other_key;
  crypto.random_bytes(key.bytes());
  crypto.random_bytes(other_key.bytes());
  const std::vector<std::uint8_t> plain = {1, 2, 3, 4, 5};
  const std::vector<std::uint8_t> ad = {9, 9};
  // The caller sizes the output: five plain bytes plus the tag. Opening reverses this, with a
  // buffer of the plain length.
  std::vector<std::uint8_t> sealed(plain.size() + kAeadTagBytes);
  crypto.seal(key, 7, ad, plain, sealed);
  EXPECT_NE(std::vector<std::uint8_t>(sealed.begin(), sealed.begin() + 5), plain);

  std::vector<std::uint8_t> opened(plain.size());
  ASSERT_TRUE(crypto.open(key, 7, ad, sealed, opened));
  EXPECT_EQ(opened, plain);

  std::vector<std::uint8_t> flipped = sealed;
  // Changes one bit within the first five bytes, the encrypted text, leaving the length as it was.
  flipped[2] ^= 0x10;
  const std::vector<std::uint8_t> other_ad = {9, 8};
  // Each row differs from the successful open above in exactly one input, so a refusal can be put
  // down to that input alone.
  struct Case {
    const char* what;
    const SymmetricKey* key;
    std::uint64_t nonce;
    const std::vector<std::uint8_t>* ad;
    const std::vector<std::uint8_t>* sealed;
  };
  const Case refused[] = {
      {"another key", &other_key, 7, &ad, &sealed},
      {"another nonce", &key, 8, &ad, &sealed},
      {"other associated data", &key, 7, &other_ad, &sealed},
      {"a flipped bit", &key, 7, &ad, &flipped},
  };
  for (const Case& c : refused) {
    // The 0x55 filling shows that a failed open overwrites the buffer with zeros, leaving neither
    // old content nor unverified plain text.
    std::vector<std::uint8_t> out(plain.size(), 0x55);
    EXPECT_FALSE(crypto.open(*c.key, c.nonce, *c.ad, *c.sealed, out)) << c.what;
    EXPECT_EQ(out, std::vector<std::uint8_t>(plain.size(), 0)) << c.what << ": output wiped";
  }
  std::vector<std::uint8_t> none;
  // One byte short of a tag leaves no room for any message; subtracting the tag size from this
  // length would wrap around below zero.
  EXPECT_FALSE(crypto.open(key, 7, ad, std::vector<std::uint8_t>(kAeadTagBytes - 1), none))
      << "shorter than a tag";
}

TEST(CryptoPrimitives, KeyPairsAndRandomBytesDiffer) {
  const Crypto& crypto = test_crypto();
  const KeyPair a = crypto.generate_key_pair(), b = crypto.generate_key_pair();
  EXPECT_NE(a.public_key, b.public_key);
  // The public half of a generated pair must be the one derived from its secret half, or the other
  // side would agree on a different secret.
  EXPECT_EQ(crypto.public_key_of(a.secret_key), a.public_key);
}

}  // namespace
}  // namespace tiltaim::test
