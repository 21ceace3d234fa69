// Pairing codes and fingerprints: both sides derive the same six digits from the same
// handshake and nonces and different ones otherwise; fingerprints are parsed strictly.

#include <gtest/gtest.h>

#include <set>

#include "core/net/fingerprint.h"
#include "core/net/pairing_code.h"
#include "support/test_crypto.h"

namespace tiltaim::test {
namespace {

PairingNonce random_nonce() {
  PairingNonce n{};
  test_crypto().random_bytes(n);
  return n;
}

TEST(PairingCode, SixDigitsThatChangeWithEveryInput) {
  const Crypto& crypto = test_crypto();
  const Hash h = crypto.hash({bytes_of("handshake")});
  const PairingNonce phone = random_nonce(), desktop = random_nonce();
  const std::string code = pairing_code(crypto, h, phone, desktop);
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(pairing_code(crypto, h, phone, desktop), code);
  // Another hash, or either nonce changed, gives another code (all but surely).
  std::set<std::string> codes = {code};
  codes.insert(pairing_code(crypto, crypto.hash({bytes_of("other")}), phone, desktop));
  codes.insert(pairing_code(crypto, h, random_nonce(), desktop));
  codes.insert(pairing_code(crypto, h, phone, random_nonce()));
  codes.insert(pairing_code(crypto, h, desktop, phone));
  EXPECT_EQ(codes.size(), 5u);
  EXPECT_NE(pairing_commitment(crypto, desktop), pairing_commitment(crypto, phone));
}

TEST(PairingCode, CodesSpreadOverAllSixDigits) {
  // Leading zeros are kept, and a few thousand codes hit most first digits.
  const Crypto& crypto = test_crypto();
  std::set<char> first_digits;
  const PairingNonce n = random_nonce();
  for (int i = 0; i < 200; ++i) {
    const std::string code = pairing_code(crypto, crypto.hash({bytes_of(std::to_string(i))}), n, n);
    ASSERT_EQ(code.size(), 6u);
    first_digits.insert(code[0]);
  }
  EXPECT_GE(first_digits.size(), 9u);
}

TEST(Fingerprint, IsTheHexOfTheKeysHashAndParsesStrictly) {
  const Crypto& crypto = test_crypto();
  const KeyPair keys = crypto.generate_key_pair();
  const std::string fp = fingerprint_of(crypto, keys.public_key);
  EXPECT_EQ(fp, to_hex(crypto.hash({keys.public_key})));
  EXPECT_EQ(parse_fingerprint(fp), fp);
  std::string upper = fp;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(parse_fingerprint(upper), fp);
  std::string with_letter = fp, with_space = fp;
  with_letter[10] = 'g';
  with_space[63] = ' ';
  for (const std::string& bad : {std::string(), fp.substr(1), fp + "0", with_letter, with_space})
    EXPECT_FALSE(parse_fingerprint(bad)) << bad;
  EXPECT_EQ(short_fingerprint("0123456789abcdef0123"), "0123 4567 89ab cdef");
}

}  // namespace
}  // namespace tiltaim::test
