// The XX handshake between an initiator and a responder: both end with the same hash and
// matching session keys and learn each other's long-term key; any changed byte, another
// prologue or a message out of turn fails it; keys are fresh per handshake.

#include <gtest/gtest.h>

#include "core/net/noise_handshake.h"
#include "support/test_crypto.h"

namespace tiltaim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Plays a phone (initiator) against a desktop (responder) in memory. Pair holds both ends, and
// step() carries one message from the writer to the reader, with a chance to change it on the way.
// Both ends build up state from message to message, so steps run in the order 0, 1, 2 and split()
// gives keys only after the third. Tests that need reused long-term keys or a differing prologue
// build NoiseHandshake objects by hand.
const ByteView kPrologue = bytes_of("tiltaim test");

// Members initialise in declaration order, so the key pairs must stay above the handshakes built
// from them.
struct Pair {
  KeyPair phone_keys = test_crypto().generate_key_pair();
  KeyPair desktop_keys = test_crypto().generate_key_pair();
  NoiseHandshake phone{test_crypto(), HandshakeRole::Initiator, phone_keys, kPrologue};
  NoiseHandshake desktop{test_crypto(), HandshakeRole::Responder, desktop_keys, kPrologue};
  Bytes messages[3];
  Bytes payloads[3];

  // Runs message i (0, 1, 2) with `payload`, optionally changed on the way by `tamper`.
  VoidResult step(int i, const Bytes& payload, void (*tamper)(Bytes&) = nullptr) {
    // The phone writes messages 0 and 2, the desktop writes 1.
    NoiseHandshake& writer = i % 2 == 0 ? phone : desktop;
    NoiseHandshake& reader = i % 2 == 0 ? desktop : phone;
    messages[i].clear();
    // A refused write returns here, before tampering or reading, so the result alone does not tell
    // which side failed.
    if (auto written = writer.write_message(payload, messages[i]); !written) return written;
    if (tamper) tamper(messages[i]);
    return reader.read_message(messages[i], payloads[i]);
  }
  // Stops at the first failure. The payload lengths 0, 3 and 2 are what the size checks below
  // count on.
  bool run() { return step(0, {}).ok() && step(1, {1, 2, 3}).ok() && step(2, {4, 5}).ok(); }
};

TEST(NoiseHandshake, BothSidesAgreeOnKeysHashAndEachOthersLongTermKey) {
  Pair p;
  ASSERT_TRUE(p.run());
  ASSERT_TRUE(p.phone.complete() && p.desktop.complete());
  EXPECT_EQ(p.phone.handshake_hash(), p.desktop.handshake_hash());
  EXPECT_EQ(p.phone.remote_static(), p.desktop_keys.public_key);
  EXPECT_EQ(p.desktop.remote_static(), p.phone_keys.public_key);
  EXPECT_EQ(p.payloads[1], (Bytes{1, 2, 3}));
  EXPECT_EQ(p.payloads[2], (Bytes{4, 5}));
  const SessionKeys phone_keys = p.phone.split().value();
  const SessionKeys desktop_keys = p.desktop.split().value();
  EXPECT_EQ(phone_keys.send.bytes(), desktop_keys.receive.bytes());
  EXPECT_EQ(phone_keys.receive.bytes(), desktop_keys.send.bytes());
  // With one key for both directions, the two sides could encrypt different messages under the
  // same key and nonce.
  EXPECT_NE(phone_keys.send.bytes(), phone_keys.receive.bytes());
  // Sizes: e; e + encrypted s + encrypted payload; encrypted s + encrypted payload.
  EXPECT_EQ(p.messages[0].size(), 32u);
  // An encrypted key is 32 bytes plus a 16-byte tag, hence 48; the total is 99.
  EXPECT_EQ(p.messages[1].size(), 32u + 48u + 3u + 16u);
  EXPECT_EQ(p.messages[2].size(), 48u + 2u + 16u);
  // The long-term keys never travel in the clear.
  const Bytes desktop_public(p.desktop_keys.public_key.begin(), p.desktop_keys.public_key.end());
  // std::search returns the end of the searched range when it finds nothing.
  EXPECT_EQ(std::search(p.messages[1].begin(), p.messages[1].end(), desktop_public.begin(),
                        desktop_public.end()),
            p.messages[1].end());
}

TEST(NoiseHandshake, EverySessionHasFreshKeysEvenBetweenTheSameDevices) {
  Pair first;
  ASSERT_TRUE(first.run());
  // Same long-term keys as the first session, so only new ephemeral keys can make the hash and
  // session keys differ.
  NoiseHandshake phone(test_crypto(), HandshakeRole::Initiator, first.phone_keys, kPrologue);
  NoiseHandshake desktop(test_crypto(), HandshakeRole::Responder, first.desktop_keys, kPrologue);
  Bytes m, payload;
  ASSERT_TRUE(phone.write_message({}, m).ok() && desktop.read_message(m, payload).ok());
  m.clear();
  ASSERT_TRUE(desktop.write_message({}, m).ok() && phone.read_message(m, payload).ok());
  m.clear();
  ASSERT_TRUE(phone.write_message({}, m).ok() && desktop.read_message(m, payload).ok());
  EXPECT_NE(phone.handshake_hash(), first.phone.handshake_hash());
  EXPECT_NE(phone.split().value().send.bytes(), first.phone.split().value().send.bytes());
}

TEST(NoiseHandshake, AnyChangedByteOfTheEncryptedMessagesFailsTheHandshake) {
  for (int message : {1, 2}) {
    // 99 or 66 bytes; these sums must follow the payloads passed to step() below, or some
    // positions go untested.
    const std::size_t size = message == 1 ? 32 + 48 + 3 + 16 : 48 + 2 + 16;
    for (std::size_t at = 0; at < size; ++at) {
      // A new pair for each position, because a failed read leaves its reader failed.
      Pair p;
      ASSERT_TRUE(p.step(0, {}).ok());
      if (message == 2) {
        ASSERT_TRUE(p.step(1, {1, 2, 3}).ok());
      }
      // step() takes a plain function pointer, so the lambda cannot capture; a static variable is
      // reachable without capturing.
      static std::size_t where;
      where = at;
      const VoidResult result = p.step(message, message == 1 ? Bytes{1, 2, 3} : Bytes{4, 5},
                                       [](Bytes& m) { m[where] ^= 0x01; });
      EXPECT_FALSE(result.ok()) << "message " << message << " byte " << at;
      EXPECT_TRUE((message == 1 ? p.phone : p.desktop).failed());
    }
  }
}

TEST(NoiseHandshake, AChangedFirstMessageIsCaughtByTheNextOne) {
  // The first message is an ephemeral key in the clear: a changed one still reads, but the
  // hashes part and the second message no longer decrypts.
  Pair p;
  ASSERT_TRUE(p.step(0, {}, [](Bytes& m) { m[5] ^= 0x40; }).ok());
  EXPECT_FALSE(p.step(1, {}).ok());
}

TEST(NoiseHandshake, AnotherPrologueOrAShortOrExtraMessageFails) {
  {
    Pair p;
    NoiseHandshake desktop(test_crypto(), HandshakeRole::Responder, p.desktop_keys,
                           bytes_of("another program"));
    Bytes m, payload;
    ASSERT_TRUE(p.phone.write_message({}, m).ok());
    ASSERT_TRUE(desktop.read_message(m, payload).ok());
    m.clear();
    ASSERT_TRUE(desktop.write_message({}, m).ok());
    // The first message carries nothing encrypted, so differing prologues show only when the phone
    // decrypts the second.
    EXPECT_FALSE(p.phone.read_message(m, payload).ok());
  }
  {
    Pair p;
    Bytes payload;
    EXPECT_FALSE(p.desktop.read_message(Bytes(31), payload).ok()) << "short first message";
  }
  {
    Pair p;
    ASSERT_TRUE(p.run());
    Bytes m, payload;
    EXPECT_FALSE(p.phone.write_message({}, m).ok()) << "nothing after the third message";
    EXPECT_FALSE(p.desktop.read_message(p.messages[2], payload).ok());
  }
}

TEST(NoiseHandshake, MessagesOutOfTurnAreRefusedAndSplitWaitsForTheEnd) {
  Pair p;
  Bytes m, payload;
  EXPECT_FALSE(p.desktop.write_message({}, m).ok()) << "the responder does not write first";
  EXPECT_FALSE(p.desktop.split().ok());
  // 32 bytes is the right length for a first message, so the refusal is about turn, not size.
  EXPECT_FALSE(p.phone.read_message(Bytes(32), payload).ok()) << "the initiator reads second";
  EXPECT_TRUE(p.phone.failed());
}

TEST(NoiseHandshake, ALowOrderEphemeralKeyIsRefused) {
  Pair p;
  Bytes payload, m;
  // Reading only stores the point. The key agreement runs when the desktop writes its answer, and
  // that is where it fails.
  ASSERT_TRUE(p.desktop.read_message(Bytes(32, 0), payload).ok());  // the all-zero point
  EXPECT_FALSE(p.desktop.write_message({}, m).ok());
  EXPECT_TRUE(p.desktop.failed());
}

TEST(NoiseHandshake, PayloadsAreLimited) {
  Pair p;
  Bytes m;
  EXPECT_FALSE(p.phone.write_message(Bytes(NoiseHandshake::kMaxPayloadBytes + 1), m).ok());
  // The oversized attempt did not use up the turn: the same handshake still writes a payload of
  // exactly the limit.
  EXPECT_TRUE(p.phone.write_message(Bytes(NoiseHandshake::kMaxPayloadBytes), m).ok());
}

}  // namespace
}  // namespace tiltaim::test
