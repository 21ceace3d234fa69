/*
 * Runs a Noise handshake, XX or IK, as a walk through token tables that both sides follow in step.
 * Writing and reading handle the same tokens in the same order, so the running hash, the chaining
 * key and the cipher key come out equal on both sides, and any difference makes a later decryption
 * fail. Messages alternate, starting with the initiator, and after the last one split() turns the
 * chaining key into one key for each direction. A failure during a message is final for the
 * object.
 */
#include "core/net/noise_handshake.h"

#include <cstring>
#include <string_view>

namespace tiltaim {
namespace {

// Exactly 32 bytes, the hash length, so each stands for the initial hash as it is.
constexpr std::string_view kXxName = "Noise_XX_25519_ChaChaPoly_SHA256";
constexpr std::string_view kIkName = "Noise_IK_25519_ChaChaPoly_SHA256";
// The constructor copies kHashBytes bytes from the name, so a name of another length would be cut
// or read past its end.
static_assert(kXxName.size() == kHashBytes && kIkName.size() == kHashBytes);

using Token = NoiseHandshake::Token;

// The XX pattern; message i is written by the initiator when i is even.
constexpr Token kMessage0[] = {Token::E};
// The order sets what is encrypted: EE gives the first key, so the static key after it is already
// sealed. With 32-byte keys and 16-byte tags the message takes 32 + 48 + 16 = 96 bytes plus the
// payload.
constexpr Token kMessage1[] = {Token::E, Token::EE, Token::S, Token::ES};
constexpr Token kMessage2[] = {Token::S, Token::SE};
constexpr std::span<const Token> kXx[] = {kMessage0, kMessage1, kMessage2};

// The IK pattern, after its pre-message (the responder's long-term key).
constexpr Token kIkMessage0[] = {Token::E, Token::ES, Token::S, Token::SS};
// There is no S here, because the initiator had to know the responder's static key from the start.
constexpr Token kIkMessage1[] = {Token::E, Token::EE, Token::SE};
constexpr std::span<const Token> kIk[] = {kIkMessage0, kIkMessage1};

}  // namespace

// HKDF with two outputs: the first HMAC condenses the input under the chaining key, and the next
// two expand it, the second one also covering the first output. Empty input is allowed, and
// split() uses it.
KdfOutputs noise_hkdf(const Crypto& crypto, ByteView chaining_key, ByteView input_key_material) {
  SecretBytes<kHashBytes> temp;
  temp.bytes() = crypto.hmac(chaining_key, {input_key_material});
  const std::uint8_t one = 0x01, two = 0x02;
  KdfOutputs out;
  out.first.bytes() = crypto.hmac(temp.view(), {ByteView(&one, 1)});
  out.second.bytes() = crypto.hmac(temp.view(), {out.first.view(), ByteView(&two, 1)});
  return out;
}

// XX sends both static keys during the handshake, so no responder key is passed on.
NoiseHandshake::NoiseHandshake(const Crypto& crypto, HandshakeRole role, const KeyPair& static_keys,
                               ByteView prologue, std::optional<KeyPair> ephemeral)
    : NoiseHandshake(crypto, HandshakePattern::XX, role, static_keys, prologue, std::nullopt,
                     std::move(ephemeral)) {}

NoiseHandshake::NoiseHandshake(const Crypto& crypto, HandshakePattern pattern, HandshakeRole role,
                               const KeyPair& static_keys, ByteView prologue,
                               std::optional<PublicKey> responder_static,
                               std::optional<KeyPair> ephemeral)
    : crypto_(crypto),
      pattern_(pattern),
      role_(role),
      static_(static_keys),
      ephemeral_(std::move(ephemeral)) {
  const std::string_view name = pattern == HandshakePattern::IK ? kIkName : kXxName;
  std::memcpy(h_.data(), name.data(), kHashBytes);
  chaining_key_.bytes() = h_;
  // An empty prologue is mixed in as well. Both sides must give the same one, or their hashes
  // differ and the first sealed part does not verify.
  mix_hash(prologue);
  if (pattern != HandshakePattern::IK) return;
  // The pre-message: the responder's long-term key, as both sides know it.
  if (role == HandshakeRole::Responder) {
    mix_hash(static_.public_key);
  } else if (responder_static) {
    remote_static_ = *responder_static;
    mix_hash(*responder_static);
  } else {
    failed_ = true;  // an IK initiator that knows no key has nothing to start from
  }
}

std::size_t NoiseHandshake::message_count() const {
  return pattern_ == HandshakePattern::IK ? std::size(kIk) : std::size(kXx);
}

// The index must be below message_count(); the callers check that first.
std::span<const Token> NoiseHandshake::tokens(std::size_t message) const {
  return pattern_ == HandshakePattern::IK ? kIk[message] : kXx[message];
}

// Even messages are the initiator's. For a responder at message 1 both sides of the comparison are
// false, so it is its turn.
bool NoiseHandshake::writes_next() const {
  if (failed_ || next_message_ >= message_count()) return false;
  const bool initiator_turn = next_message_ % 2 == 0;
  return initiator_turn == (role_ == HandshakeRole::Initiator);
}

// Made on first use and then kept, since the public half that was sent and the secret half used in
// later agreements must belong to one pair.
const KeyPair& NoiseHandshake::ephemeral() {
  if (!ephemeral_) ephemeral_ = crypto_.generate_key_pair();
  return *ephemeral_;
}

void NoiseHandshake::mix_hash(ByteView data) {
  h_ = crypto_.hash({h_, data});
}

void NoiseHandshake::mix_key(ByteView input_key_material) {
  KdfOutputs out = noise_hkdf(crypto_, chaining_key_.view(), input_key_material);
  chaining_key_ = out.first;
  cipher_.key.bytes() = out.second.bytes();
  cipher_.has_key = true;
  // Each key starts its own count, so the nonce may begin at 0 again only because the key has just
  // changed.
  cipher_.nonce = 0;
}

void NoiseHandshake::encrypt_and_hash(ByteView plain, std::vector<std::uint8_t>& out) {
  // out may already hold earlier parts of the message; only the bytes added from here on go into
  // the hash.
  const std::size_t start = out.size();
  if (!cipher_.has_key) {
    out.insert(out.end(), plain.begin(), plain.end());
  } else {
    out.resize(start + plain.size() + kAeadTagBytes);
    // h_ is the associated data, which ties the sealed bytes to the whole exchange so far. It must
    // be the value from before these bytes are mixed in, as the reader has no other.
    crypto_.seal(cipher_.key, cipher_.nonce++, h_, plain,
                 std::span(out).subspan(start, plain.size() + kAeadTagBytes));
  }
  mix_hash(ByteView(out).subspan(start));
}

bool NoiseHandshake::decrypt_and_hash(ByteView sealed, std::vector<std::uint8_t>& plain_out) {
  if (!cipher_.has_key) {
    plain_out.assign(sealed.begin(), sealed.end());
  } else {
    // Without this check the subtraction below would wrap around for input shorter than a tag.
    if (sealed.size() < kAeadTagBytes) return false;
    plain_out.resize(sealed.size() - kAeadTagBytes);
    if (!crypto_.open(cipher_.key, cipher_.nonce, h_, sealed, plain_out)) return false;
    ++cipher_.nonce;
  }
  // The hash takes the bytes as received, not the plain text, to match what encrypt_and_hash mixed
  // in.
  mix_hash(sealed);
  return true;
}

bool NoiseHandshake::mix_agreement(Token token) {
  // es is the initiator's ephemeral with the responder's static key, se the other way round;
  // each side names its own half first.
  const bool initiator = role_ == HandshakeRole::Initiator;
  // For ES the initiator gets true here and false below: its ephemeral with their static key. The
  // responder gets false and true, the same pair seen from its side. EE gives true twice and SS
  // false twice.
  const bool my_ephemeral =
      token == Token::EE || (token != Token::SS && (token == Token::ES) == initiator);
  const bool their_ephemeral =
      token == Token::EE || (token != Token::SS && (token == Token::SE) == initiator);
  const SecretKey& mine = my_ephemeral ? ephemeral().secret_key : static_.secret_key;
  // The token order guarantees that the remote key was read, or known beforehand in IK, before an
  // agreement needs it.
  const PublicKey& theirs = their_ephemeral ? *remote_ephemeral_ : *remote_static_;
  SecretBytes<kKeyBytes> shared;
  if (!crypto_.agree(mine, theirs, shared)) return false;
  mix_key(shared.view());
  return true;
}

VoidResult NoiseHandshake::fail(const char* why) {
  failed_ = true;
  return Error{why};
}

VoidResult NoiseHandshake::write_message(ByteView payload, std::vector<std::uint8_t>& out) {
  // These two checks return an Error without calling fail(), as nothing has been mixed in yet and
  // the handshake can still go on.
  if (!writes_next()) return Error{"it is not this side's turn to write a handshake message"};
  if (payload.size() > kMaxPayloadBytes) return Error{"the handshake payload is too long"};
  for (const Token token : tokens(next_message_)) {
    switch (token) {
      case Token::E: {
        const PublicKey e = ephemeral().public_key;
        out.insert(out.end(), e.begin(), e.end());
        mix_hash(e);
        break;
      }
      case Token::S:
        encrypt_and_hash(static_.public_key, out);
        break;
      case Token::EE:
      case Token::ES:
      case Token::SE:
      case Token::SS:
        if (!mix_agreement(token)) return fail("the other side's key is not usable");
        break;
    }
  }
  // An empty payload is written too; once there is a key it still adds a tag, which lets the
  // reader verify everything up to here.
  encrypt_and_hash(payload, out);
  ++next_message_;
  return {};
}

VoidResult NoiseHandshake::read_message(ByteView message, std::vector<std::uint8_t>& payload_out) {
  // writes_next() is also false after a failure or past the last message, so both are tested
  // separately. Unlike a write out of turn, an unexpected message ends the handshake.
  if (failed_ || next_message_ >= message_count() || writes_next())
    return fail("a handshake message came when none was expected");
  std::vector<std::uint8_t> plain;
  for (const Token token : tokens(next_message_)) {
    switch (token) {
      case Token::E: {
        if (message.size() < kKeyBytes) return fail("the handshake message is too short");
        PublicKey e{};
        std::memcpy(e.data(), message.data(), kKeyBytes);
        message = message.subspan(kKeyBytes);
        remote_ephemeral_ = e;
        mix_hash(e);
        break;
      }
      case Token::S: {
        // A sealed static key carries a tag, so with 32-byte keys and 16-byte tags it takes 48
        // bytes instead of 32.
        const std::size_t size = kKeyBytes + (cipher_.has_key ? kAeadTagBytes : 0);
        if (message.size() < size) return fail("the handshake message is too short");
        if (!decrypt_and_hash(message.first(size), plain))
          return fail("the handshake message did not verify");
        PublicKey s{};
        std::memcpy(s.data(), plain.data(), kKeyBytes);
        remote_static_ = s;
        message = message.subspan(size);
        break;
      }
      case Token::EE:
      case Token::ES:
      case Token::SE:
      case Token::SS:
        if (!mix_agreement(token)) return fail("the other side's key is not usable");
        break;
    }
  }
  // Whatever the tokens left over is the payload, so its limit has to allow for the tag.
  if (message.size() > kMaxPayloadBytes + (cipher_.has_key ? kAeadTagBytes : 0))
    return fail("the handshake payload is too long");
  if (!decrypt_and_hash(message, payload_out)) return fail("the handshake message did not verify");
  ++next_message_;
  return {};
}

Result<SessionKeys> NoiseHandshake::split() const {
  if (!complete()) return Error{"the handshake is not complete"};
  KdfOutputs out = noise_hkdf(crypto_, chaining_key_.view(), {});
  SessionKeys keys;
  const bool initiator = role_ == HandshakeRole::Initiator;
  // The first output serves the direction from initiator to responder, the second the way back.
  // The swap makes one side's send key the other's receive key.
  keys.send.bytes() = (initiator ? out.first : out.second).bytes();
  keys.receive.bytes() = (initiator ? out.second : out.first).bytes();
  return keys;
}

}  // namespace tiltaim
