// The handshake against bytes made by another Noise implementation (noise_vectors.inc, from
// tools/make_noise_vectors.py): each of our two roles, alone, writes the other implementation's
// messages byte for byte and reads its answers, reaches the same handshake hash after every
// message and the same split keys. A misreading shared by both of our roles passes every round
// trip between them; it fails here. The product's own path (PeerSession, its prologue and
// payloads, the pairing code and the Sealed frame) is held to the same bytes.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

#include "core/net/noise_handshake.h"
#include "core/net/peer_session.h"
#include "core/net/sealed_channel.h"
#include "core/net/writer.h"
#include "support/test_crypto.h"

namespace tiltaim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Replays fixed Noise bytes, kept as hex under a name, through the bare handshake and then through
// PeerSession, for both the XX and the IK pattern. hex() looks an entry up, and vec(), text() and
// key_pair() turn it into what a test needs. The bare handshake accepts its ephemeral key pair as
// an argument, but a session draws its own, so ScriptedCrypto hands it the table's secrets and
// leaves the real cryptography to test_crypto(). Messages must be replayed in order, since each
// hash and key depends on those before it.
struct Vector {
  std::string_view name;
  std::string_view hex;
};

// The included file supplies the initialisers, each a name and its hex digits.
constexpr Vector kVectors[] = {
#include "noise_vectors.inc"
};

// A linear search in which the first match wins. An unknown name records a failure and yields an
// empty string, so the caller carries on and may report further failures after the real one.
std::string hex(std::string_view name) {
  for (const Vector& v : kVectors)
    if (v.name == name) return std::string(v.hex);
  // ADD_FAILURE rather than FAIL, because FAIL returns without a value and so cannot be used in a
  // function that returns a string.
  ADD_FAILURE() << "noise_vectors.inc has no " << name << "; regenerate it";
  return {};
}

Bytes vec(std::string_view name) {
  return from_hex(hex(name));
}

std::string text(std::string_view name) {
  const Bytes bytes = vec(name);
  return std::string(bytes.begin(), bytes.end());
}

// Only the secret comes from the table. The public key is computed from it, which lets a test
// compare the result with the table's public key.
KeyPair key_pair(std::string_view secret_name) {
  KeyPair pair;
  pair.secret_key.bytes() = array_from_hex<kKeyBytes>(hex(secret_name));
  pair.public_key = test_crypto().public_key_of(pair.secret_key);
  return pair;
}

// The libsodium primitives with the randomness taken from the vectors: a side's ephemeral key
// pair and its pairing nonce, so the product path runs as it is and its bytes can be compared.
class ScriptedCrypto final : public Crypto {
 public:
  // Each queue starts with exactly one entry, so a second key pair or a second random draw from
  // the same object is reported by take().
  ScriptedCrypto(std::string_view ephemeral_secret, std::string_view pairing_nonce)
      : secrets_{vec(ephemeral_secret)}, random_{vec(pairing_nonce)} {}

  // The other half of the check in take(): that one catches a draw too many, this one a draw that
  // never happened.
  bool drew_everything() const { return secrets_.empty() && random_.empty(); }

  void random_bytes(std::span<std::uint8_t> out) const override { take(random_, out); }
  // The public key is derived from the scripted secret, so the two always belong together.
  KeyPair generate_key_pair() const override {
    KeyPair pair;
    take(secrets_, pair.secret_key.bytes());
    pair.public_key = public_key_of(pair.secret_key);
    return pair;
  }
  PublicKey public_key_of(const SecretKey& secret) const override {
    return test_crypto().public_key_of(secret);
  }
  bool agree(const SecretKey& mine, const PublicKey& theirs,
             SecretBytes<kKeyBytes>& shared) const override {
    return test_crypto().agree(mine, theirs, shared);
  }
  void seal(const SymmetricKey& key, std::uint64_t nonce, ByteView associated, ByteView plain,
            std::span<std::uint8_t> out) const override {
    test_crypto().seal(key, nonce, associated, plain, out);
  }
  bool open(const SymmetricKey& key, std::uint64_t nonce, ByteView associated, ByteView sealed,
            std::span<std::uint8_t> plain_out) const override {
    return test_crypto().open(key, nonce, associated, sealed, plain_out);
  }

 protected:
  // Hashing the parts one after another equals hashing them joined, as long as their order is
  // kept. The joined bytes are a temporary that lives until the end of the full expression, which
  // is long enough for the view passed to hash().
  Hash hash_parts(std::span<const ByteView> parts) const override {
    return test_crypto().hash({joined(parts)});
  }
  Hash hmac_parts(ByteView key, std::span<const ByteView> parts) const override {
    return test_crypto().hmac(key, {joined(parts)});
  }

 private:
  // The size must match exactly. On a mismatch neither the queue nor the output changes, so the
  // session goes on with whatever its buffer held and later comparisons may fail too.
  static void take(std::deque<Bytes>& queue, std::span<std::uint8_t> out) {
    if (queue.empty() || queue.front().size() != out.size()) {
      ADD_FAILURE() << "the session drew randomness the vectors do not script";
      return;
    }
    std::copy(queue.front().begin(), queue.front().end(), out.begin());
    // Removed once copied, so no scripted value is handed out twice.
    queue.pop_front();
  }
  static Bytes joined(std::span<const ByteView> parts) {
    Bytes all;
    for (const ByteView part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  // Mutable because the drawing methods are const in Crypto, yet each draw uses up an entry.
  mutable std::deque<Bytes> secrets_;
  mutable std::deque<Bytes> random_;
};

TEST(NoiseKnownAnswer, EachRoleAloneMatchesTheOtherImplementation) {
  for (const HandshakeRole role : {HandshakeRole::Initiator, HandshakeRole::Responder}) {
    const bool phone = role == HandshakeRole::Initiator;
    SCOPED_TRACE(phone ? "the phone" : "the desktop");
    const std::string me = phone ? "phone" : "desktop";
    const std::string other = phone ? "desktop" : "phone";
    const KeyPair own_static = key_pair(me + "_static_secret");
    EXPECT_EQ(to_hex(own_static.public_key), hex(me + "_static_public"));
    // The last argument fixes the ephemeral key pair; with a random one the written messages could
    // not be compared.
    NoiseHandshake handshake(test_crypto(), role, own_static, vec("prologue"),
                             key_pair(me + "_ephemeral_secret"));

    for (int i = 1; i <= 3; ++i) {
      const std::string n = std::to_string(i);
      SCOPED_TRACE("message " + n);
      // The handshake itself says whose turn it is: the phone writes messages 1 and 3 and reads 2,
      // the desktop the reverse.
      if (handshake.writes_next()) {
        Bytes message;
        ASSERT_TRUE(handshake.write_message(vec("payload_" + n), message).ok());
        EXPECT_EQ(to_hex(message), hex("message_" + n));
      } else {
        Bytes payload;
        const VoidResult read = handshake.read_message(vec("message_" + n), payload);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(to_hex(payload), hex("payload_" + n));
      }
      // Compared after each message, so a mismatch points to the first message where the two
      // implementations part.
      EXPECT_EQ(to_hex(handshake.handshake_hash()), hex("handshake_hash_after_message_" + n));
    }
    ASSERT_TRUE(handshake.complete());
    ASSERT_TRUE(handshake.remote_static().has_value());
    EXPECT_EQ(to_hex(*handshake.remote_static()), hex(other + "_static_public"));

    // Noise's own transport messages under the split keys: nonce 0, no associated data.
    const SessionKeys keys = handshake.split().value();
    const Bytes mine = vec("transport_" + me + "_to_" + other + "_plain");
    Bytes sealed(mine.size() + kAeadTagBytes);
    // Sealing with the send key and opening with the receive key pins down the directions. If both
    // roles swapped the two keys, they would still understand each other, but these bytes would
    // differ.
    test_crypto().seal(keys.send, 0, {}, mine, sealed);
    EXPECT_EQ(to_hex(sealed), hex("transport_" + me + "_to_" + other));
    const Bytes theirs = vec("transport_" + other + "_to_" + me);
    // A sealed message is its plain text plus the tag, so the opened size is the sealed size less
    // the tag.
    Bytes opened(theirs.size() - kAeadTagBytes);
    EXPECT_TRUE(test_crypto().open(keys.receive, 0, {}, theirs, opened));
    EXPECT_EQ(to_hex(opened), hex("transport_" + other + "_to_" + me + "_plain"));
  }
}

TEST(NoiseKnownAnswer, PeerSessionsSendTheProtocolsProloguePayloadsCodeAndSealedFrames) {
  ScriptedCrypto phone_crypto("phone_ephemeral_secret", "phone_pairing_nonce");
  ScriptedCrypto desktop_crypto("desktop_ephemeral_secret", "desktop_pairing_nonce");
  PeerSession phone(phone_crypto, HandshakeRole::Initiator, key_pair("phone_static_secret"),
                    text("phone_name"));
  PeerSession desktop(desktop_crypto, HandshakeRole::Responder, key_pair("desktop_static_secret"),
                      text("desktop_name"));

  // Each side reads the other implementation's bytes, not the other session's.
  Writer hello, reply, finish;
  ASSERT_TRUE(phone.write_hello(hello).ok());
  EXPECT_EQ(to_hex(hello.bytes()), hex("message_1"));
  // The table's first message equals the phone's own, as just checked, but reading it from the
  // table keeps the desktop's result independent of the phone session.
  ASSERT_TRUE(desktop.answer_hello(vec("message_1"), reply).ok());
  EXPECT_EQ(to_hex(reply.bytes()), hex("message_2"));
  const Result<PeerIdentity> desktop_seen = phone.read_reply(vec("message_2"));
  ASSERT_TRUE(desktop_seen.ok()) << desktop_seen.message();
  EXPECT_EQ(desktop_seen->name, text("desktop_name"));
  ASSERT_TRUE(phone.write_finish(finish).ok());
  EXPECT_EQ(to_hex(finish.bytes()), hex("message_3"));
  const Result<PeerIdentity> phone_seen = desktop.read_finish(vec("message_3"));
  ASSERT_TRUE(phone_seen.ok()) << phone_seen.message();
  EXPECT_EQ(phone_seen->name, text("phone_name"));
  ASSERT_TRUE(phone.established() && desktop.established());
  EXPECT_TRUE(phone_crypto.drew_everything() && desktop_crypto.drew_everything());

  // The code comes from the handshake hash after the third message.
  EXPECT_EQ(desktop.pairing_code(), text("pairing_code"));
  // The desktop already has its code at this point; the phone gets its own after being given the
  // desktop's nonce.
  ASSERT_TRUE(phone.reveal(desktop.desktop_nonce()).ok());
  EXPECT_EQ(phone.pairing_code(), text("pairing_code"));

  Writer sealed;
  Bytes plain;
  ASSERT_TRUE(desktop.channel()->seal(vec("sealed_desktop_welcome_plain"), sealed));
  // The Writer is reused for later frames, so these comparisons also require seal() to replace its
  // contents rather than append.
  EXPECT_EQ(to_hex(sealed.bytes()), hex("sealed_desktop_welcome"));
  EXPECT_EQ(phone.channel()->open(vec("sealed_desktop_welcome"), plain), OpenResult::Opened);
  EXPECT_EQ(to_hex(plain), hex("sealed_desktop_welcome_plain"));

  // Counter 300 needs two bytes of the nonce and of the packed counter.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(phone.channel()->seal({}, sealed));
  // The 300 empty frames used counters 0 to 299, so this one gets 300, which is 0x012C and no
  // longer fits in one byte.
  ASSERT_TRUE(phone.channel()->seal(vec("sealed_phone_300_plain"), sealed));
  EXPECT_EQ(to_hex(sealed.bytes()), hex("sealed_phone_300"));
  // The desktop has opened none of the frames before this one, so a jump straight to counter 300
  // must be accepted.
  EXPECT_EQ(desktop.channel()->open(vec("sealed_phone_300"), plain), OpenResult::Opened);
  EXPECT_EQ(to_hex(plain), hex("sealed_phone_300_plain"));
}

// The proving handshake (IK), each role alone: the phone starts from the desktop's long-term
// key, the desktop learns the phone's from the first message.
TEST(NoiseKnownAnswer, TheProvingHandshakeMatchesTheOtherImplementationInEachRole) {
  const KeyPair phone_static = key_pair("phone_static_secret");
  const KeyPair desktop_static = key_pair("desktop_static_secret");
  for (const HandshakeRole role : {HandshakeRole::Initiator, HandshakeRole::Responder}) {
    const bool phone = role == HandshakeRole::Initiator;
    SCOPED_TRACE(phone ? "the phone" : "the desktop");
    // Both roles are given the desktop's public key: for the phone it is the peer's key, for the
    // desktop its own.
    NoiseHandshake handshake(
        test_crypto(), HandshakePattern::IK, role, phone ? phone_static : desktop_static,
        vec("prologue"), desktop_static.public_key,
        key_pair(phone ? "ik_phone_ephemeral_secret" : "ik_desktop_ephemeral_secret"));
    for (int i = 1; i <= 2; ++i) {
      const std::string n = std::to_string(i);
      SCOPED_TRACE("message " + n);
      if (handshake.writes_next()) {
        Bytes message;
        ASSERT_TRUE(handshake.write_message(vec("ik_payload_" + n), message).ok());
        EXPECT_EQ(to_hex(message), hex("ik_message_" + n));
      } else {
        Bytes payload;
        const VoidResult read = handshake.read_message(vec("ik_message_" + n), payload);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(to_hex(payload), hex("ik_payload_" + n));
      }
      EXPECT_EQ(to_hex(handshake.handshake_hash()), hex("ik_handshake_hash_after_message_" + n));
    }
    ASSERT_TRUE(handshake.complete());
    // The phone was given this key at the start, while the desktop can know the phone's only from
    // the first message.
    EXPECT_EQ(to_hex(*handshake.remote_static()),
              to_hex(phone ? desktop_static.public_key : phone_static.public_key));
  }
}

TEST(NoiseKnownAnswer, ProvingPeerSessionsSendTheProtocolsPayloadsAndSealedFrames) {
  ScriptedCrypto phone_crypto("ik_phone_ephemeral_secret", "phone_pairing_nonce");
  ScriptedCrypto desktop_crypto("ik_desktop_ephemeral_secret", "desktop_pairing_nonce");
  const KeyPair desktop_static = key_pair("desktop_static_secret");
  // The phone draws no pairing nonce in this handshake; the desktop draws one as every
  // responder does, and never shows it.
  Bytes unused(kPairingNonceBytes);
  // Uses up the scripted nonce by hand, so that drew_everything() can hold for the phone as well.
  phone_crypto.random_bytes(unused);
  // This constructor takes neither role nor pattern: being given the desktop's key makes the
  // session the initiator of a proving handshake.
  PeerSession phone(phone_crypto, key_pair("phone_static_secret"), text("phone_name"),
                    desktop_static.public_key);
  PeerSession desktop(desktop_crypto, HandshakeRole::Responder, desktop_static,
                      text("desktop_name"), HandshakePattern::IK);
  Writer hello, reply;
  ASSERT_TRUE(phone.write_hello(hello).ok());
  EXPECT_EQ(to_hex(hello.bytes()), hex("ik_message_1"));
  // Reading the hello and answering it are separate calls, so the desktop learns who is asking
  // before it decides to reply.
  const Result<PeerIdentity> phone_seen = desktop.read_proving_hello(vec("ik_message_1"));
  ASSERT_TRUE(phone_seen.ok()) << phone_seen.message();
  EXPECT_EQ(phone_seen->name, text("phone_name"));
  EXPECT_FALSE(desktop.established()) << "not before it chose to answer";
  ASSERT_TRUE(desktop.write_proving_reply(reply).ok());
  EXPECT_EQ(to_hex(reply.bytes()), hex("ik_message_2"));
  const Result<PeerIdentity> desktop_seen = phone.read_reply(vec("ik_message_2"));
  ASSERT_TRUE(desktop_seen.ok()) << desktop_seen.message();
  EXPECT_EQ(desktop_seen->name, text("desktop_name"));
  ASSERT_TRUE(phone.established() && desktop.established());
  EXPECT_TRUE(phone_crypto.drew_everything() && desktop_crypto.drew_everything());
  // No code is offered for comparison in this handshake, even though both sessions are
  // established.
  EXPECT_TRUE(phone.pairing_code().empty() && desktop.pairing_code().empty());

  Writer sealed;
  Bytes plain;
  ASSERT_TRUE(desktop.channel()->seal(vec("sealed_desktop_welcome_plain"), sealed));
  // The same plain text as in the pairing test, but other session keys, hence its own expected
  // bytes.
  EXPECT_EQ(to_hex(sealed.bytes()), hex("ik_sealed_desktop_welcome"));
  // The phone's first frame, so it is sealed under counter 0.
  ASSERT_TRUE(phone.channel()->seal(vec("ik_sealed_phone_0_plain"), sealed));
  EXPECT_EQ(to_hex(sealed.bytes()), hex("ik_sealed_phone_0"));
  EXPECT_EQ(desktop.channel()->open(vec("ik_sealed_phone_0"), plain), OpenResult::Opened);
  EXPECT_EQ(to_hex(plain), hex("ik_sealed_phone_0_plain"));

  // A hello sealed to another desktop's key does not open here.
  PeerSession elsewhere(test_crypto(), HandshakeRole::Responder, test_crypto().generate_key_pair(),
                        "another desktop", HandshakePattern::IK);
  // This responder uses real randomness and a new long-term key, since only the refusal is checked
  // and no bytes are compared.
  EXPECT_FALSE(elsewhere.read_proving_hello(vec("ik_message_1")).ok());
}

}  // namespace
}  // namespace tiltaim::test
