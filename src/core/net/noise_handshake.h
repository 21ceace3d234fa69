#pragma once
// The handshakes of the networking layer, from the Noise Protocol Framework (revision 34), built
// on core/crypto.h. Noise_XX_25519_ChaChaPoly_SHA256, three messages, when neither side knows
// the other's long-term key yet:
//
//   -> e                  initiator (phone): a fresh ephemeral key
//   <- e, ee, s, es       responder (desktop): its ephemeral, then its long-term key, encrypted
//   -> s, se              initiator: its long-term key, encrypted
//
// Noise_IK_25519_ChaChaPoly_SHA256, two messages, when the initiator knows the responder's
// long-term key already (it paired with it), so that it proves its own in its first message:
//
//   <- s                  (known beforehand: mixed into the hash by both sides)
//   -> e, es, s, ss       initiator: its ephemeral, then its long-term key, encrypted
//   <- e, ee, se          responder: its ephemeral
//
// Each message may carry a payload, encrypted once a key agreement has been mixed in (XX: from
// the second message; IK: the first). Afterwards both sides hold the same handshake hash and
// two session keys, one per direction. Properties: both sides prove that they hold the secret
// of their long-term key (XX: the responder with the second message, the initiator with the
// third; IK: the initiator with the first, the responder with the second); the session keys
// come from the ephemeral keys as well, so recording a session and later stealing a long-term
// key does not open it (forward secrecy; IK's first payload has it only against the loss of
// the initiator's key, and may be replayed to the responder, which learns nothing new from
// it); a message changed in flight fails to decrypt. Which long-term keys to trust is the
// caller's business (remote_static() after the message that carries it).
//
// NOTE: a failed read leaves the handshake unusable (failed() is true); start a new one.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/crypto.h"
#include "core/result.h"

namespace tiltaim {

enum class HandshakeRole { Initiator, Responder };
enum class HandshakePattern { XX, IK };

// Keys for the transport messages after the handshake.
struct SessionKeys {
  SymmetricKey send;
  SymmetricKey receive;
};

class NoiseHandshake {
 public:
  // The longest payload one handshake message may carry, in bytes.
  static constexpr std::size_t kMaxPayloadBytes = 1024;
  // Messages of the longest pattern (XX).
  static constexpr std::size_t kMessageCount = 3;
  // The steps of a handshake message: a key sent (E ephemeral, S long-term) or a key agreement
  // mixed in (EE, ES, SE, SS: the initiator's key first).
  enum class Token { E, S, EE, ES, SE, SS };

  // XX. `prologue` is bound into the handshake: both sides must give the same bytes, or the
  // first encrypted message fails to decrypt. `ephemeral` is for tests that need fixed bytes;
  // empty makes a fresh key pair when it is needed.
  NoiseHandshake(const Crypto& crypto, HandshakeRole role, const KeyPair& static_keys,
                 ByteView prologue, std::optional<KeyPair> ephemeral = std::nullopt);
  // Either pattern. IK's initiator gives the responder's long-term key, `responder_static`
  // (ignored otherwise).
  NoiseHandshake(const Crypto& crypto, HandshakePattern pattern, HandshakeRole role,
                 const KeyPair& static_keys, ByteView prologue,
                 std::optional<PublicKey> responder_static,
                 std::optional<KeyPair> ephemeral = std::nullopt);

  HandshakeRole role() const { return role_; }
  HandshakePattern pattern() const { return pattern_; }
  std::size_t message_count() const;
  // Whose turn it is: true when this side writes the next message.
  bool writes_next() const;
  bool complete() const { return next_message_ == message_count() && !failed_; }
  bool failed() const { return failed_; }

  // Appends the next message, carrying `payload`, to `out`. Fails when it is not this side's
  // turn, the handshake is over or failed, or the payload is too long.
  VoidResult write_message(ByteView payload, std::vector<std::uint8_t>& out);
  // Reads the other side's next message and puts its payload in `payload_out`. Fails (and the
  // handshake with it) when the message is short, does not decrypt, or is not expected now.
  VoidResult read_message(ByteView message, std::vector<std::uint8_t>& payload_out);

  // The other side's long-term key, once the message that carries it has been read.
  const std::optional<PublicKey>& remote_static() const { return remote_static_; }
  // A digest of everything sent and received so far; after the last message it is the same on
  // both sides and on no other pair of sides (channel binding: the pairing code comes from it).
  const Hash& handshake_hash() const { return h_; }

  // The session keys of this side, once complete; each call gives the same keys.
  Result<SessionKeys> split() const;

 private:
  struct Cipher {
    SymmetricKey key;
    bool has_key = false;
    std::uint64_t nonce = 0;
  };

  // Noise's SymmetricState operations.
  void mix_hash(ByteView data);
  void mix_key(ByteView input_key_material);
  void encrypt_and_hash(ByteView plain, std::vector<std::uint8_t>& out);
  bool decrypt_and_hash(ByteView sealed, std::vector<std::uint8_t>& plain_out);
  // The agreement a token asks for, from this side's view; false for an unusable key.
  bool mix_agreement(Token token);
  const KeyPair& ephemeral();
  VoidResult fail(const char* why);

  std::span<const Token> tokens(std::size_t message) const;

  const Crypto& crypto_;
  HandshakePattern pattern_;
  HandshakeRole role_;
  KeyPair static_;
  std::optional<KeyPair> ephemeral_;
  std::optional<PublicKey> remote_ephemeral_;
  std::optional<PublicKey> remote_static_;
  Hash h_{};
  SecretBytes<kHashBytes> chaining_key_;
  Cipher cipher_;
  std::size_t next_message_ = 0;
  bool failed_ = false;
};

// Noise's HKDF with HMAC-SHA-256: two outputs from a chaining key and input key material.
struct KdfOutputs {
  SecretBytes<kHashBytes> first;
  SecretBytes<kHashBytes> second;
};
KdfOutputs noise_hkdf(const Crypto& crypto, ByteView chaining_key, ByteView input_key_material);

}  // namespace tiltaim
