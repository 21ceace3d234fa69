/*
 * Runs one connection's handshake step by step over handshake_ and then turns it into the keys of
 * channel_. Written messages and decrypted payloads both pass through scratch_, so a Reader over
 * it is good only until the next step. The XX pattern also exchanges two nonces, the desktop's
 * committed to first and revealed last, from which each side computes the same code; IK goes
 * without them. A failing step returns its error at once, and the session counts as established
 * only when establish() has stored the channel.
 */
#include "core/net/peer_session.h"

#include <algorithm>

#include "core/net/fingerprint.h"
#include "core/net/reader.h"
#include "core/shown_text.h"

namespace tiltaim {
namespace {

// Bound into the handshake: a handshake of another program, or of another version of this
// one, fails at its first encrypted message.
constexpr std::string_view kPrologue = "tiltaim protocol 3";

// A payload that is too short gives an all-zero nonce and leaves the reader failed, which
// read_finish() learns from identity_of().
PairingNonce read_nonce(Reader& r) {
  PairingNonce nonce{};
  const ByteView bytes = r.read_bytes(kPairingNonceBytes);
  if (r.ok()) std::copy(bytes.begin(), bytes.end(), nonce.begin());
  return nonce;
}

}  // namespace

PeerSession::PeerSession(const Crypto& crypto, HandshakeRole role, const KeyPair& identity,
                         std::string_view own_name, HandshakePattern pattern)
    : crypto_(crypto),
      own_name_(own_name.substr(0, kMaxNameBytes)),
      handshake_(crypto, pattern, role, identity, bytes_of(kPrologue), std::nullopt) {
  // Each side draws only its own nonce; the other one stays zero until read_finish() or reveal()
  // fills it in.
  crypto_.random_bytes(role == HandshakeRole::Responder ? desktop_nonce_ : phone_nonce_);
}

PeerSession::PeerSession(const Crypto& crypto, const KeyPair& identity, std::string_view own_name,
                         const PublicKey& desktop_key)
    : crypto_(crypto),
      own_name_(own_name.substr(0, kMaxNameBytes)),
      handshake_(crypto, HandshakePattern::IK, HandshakeRole::Initiator, identity,
                 bytes_of(kPrologue), desktop_key) {}

VoidResult PeerSession::write_hello(Writer& out) {
  Writer payload;
  // The payload of XX's first message would travel unencrypted, so the name waits for a later
  // message, and answer_hello() refuses a first message that carries anything.
  if (pattern() == HandshakePattern::IK) payload.write_string(own_name_);
  scratch_.clear();
  if (auto written = handshake_.write_message(payload.bytes(), scratch_); !written) return written;
  out.write_bytes(scratch_);
  return {};
}

Result<PeerIdentity> PeerSession::read_proving_hello(ByteView handshake) {
  if (pattern() != HandshakePattern::IK) return Error{"this handshake is not the proving kind"};
  if (auto read = handshake_.read_message(handshake, scratch_); !read) return read.error();
  Reader payload(scratch_);
  return identity_of(payload);
}

VoidResult PeerSession::write_proving_reply(Writer& out) {
  if (pattern() != HandshakePattern::IK) return Error{"this handshake is not the proving kind"};
  Writer payload;
  payload.write_string(own_name_);
  scratch_.clear();
  if (auto written = handshake_.write_message(payload.bytes(), scratch_); !written) return written;
  out.write_bytes(scratch_);
  return establish();
}

VoidResult PeerSession::answer_hello(ByteView handshake, Writer& out) {
  if (pattern() != HandshakePattern::XX) return Error{"this handshake is not the pairing kind"};
  if (auto read = handshake_.read_message(handshake, scratch_); !read) return read;
  if (!scratch_.empty()) return Error{"the first handshake message carries unexpected bytes"};
  Writer payload;
  // Only the commitment goes out here. Were the nonce itself sent now, someone in between could
  // choose the phone's nonce to steer the code.
  payload.write_bytes(pairing_commitment(crypto_, desktop_nonce_));
  payload.write_string(own_name_);
  scratch_.clear();
  if (auto written = handshake_.write_message(payload.bytes(), scratch_); !written) return written;
  out.write_bytes(scratch_);
  return {};
}

Result<PeerIdentity> PeerSession::identity_of(Reader& payload) {
  const std::string name = payload.read_string(kMaxNameBytes);
  // The name has to be the last field: leftover bytes fail just as a missing or overlong name
  // does.
  if (!payload.ok() || !payload.at_end())
    return Error{"the handshake message's contents do not decode"};
  peer_.name = shown_text(name);
  // The other side's key must be known by now. Each caller has just read a message that carries
  // it, except IK's phone, which was constructed with it.
  peer_.fingerprint = fingerprint_of(crypto_, *handshake_.remote_static());
  return peer_;
}

Result<PeerIdentity> PeerSession::read_reply(ByteView handshake) {
  if (auto read = handshake_.read_message(handshake, scratch_); !read) return read.error();
  Reader payload(scratch_);
  // In IK this reply is the last message, so the session keys can be made here; XX still needs
  // write_finish().
  if (pattern() == HandshakePattern::IK) {
    Result<PeerIdentity> desktop = identity_of(payload);
    if (!desktop) return desktop;
    if (auto established = establish(); !established) return established.error();
    return desktop;
  }
  // Kept for reveal() to compare with. If the payload is too short for it, identity_of() reports
  // the failure.
  const ByteView commitment = payload.read_bytes(kHashBytes);
  if (payload.ok()) std::copy(commitment.begin(), commitment.end(), commitment_.begin());
  return identity_of(payload);
}

VoidResult PeerSession::write_finish(Writer& out) {
  Writer payload;
  payload.write_bytes(phone_nonce_);
  payload.write_string(own_name_);
  scratch_.clear();
  if (auto written = handshake_.write_message(payload.bytes(), scratch_); !written) return written;
  out.write_bytes(scratch_);
  return establish();
}

Result<PeerIdentity> PeerSession::read_finish(ByteView handshake) {
  if (auto read = handshake_.read_message(handshake, scratch_); !read) return read.error();
  Reader payload(scratch_);
  // The nonce comes before the name, in the order write_finish() wrote them.
  phone_nonce_ = read_nonce(payload);
  Result<PeerIdentity> peer = identity_of(payload);
  if (!peer) return peer;
  if (auto established = establish(); !established) return established.error();
  // The desktop has both nonces here and so has its code before the phone does. The handshake hash
  // ties the code to this one handshake: somebody relaying between two separate handshakes would
  // almost surely leave the two screens showing different codes.
  code_ = tiltaim::pairing_code(crypto_, handshake_.handshake_hash(), phone_nonce_, desktop_nonce_);
  return peer;
}

VoidResult PeerSession::reveal(const PairingNonce& desktop_nonce) {
  if (!established()) return Error{"a pairing nonce came before the handshake ended"};
  // Compared before anything is stored, so after a mismatch the phone still has no code to show.
  if (pairing_commitment(crypto_, desktop_nonce) != commitment_)
    return Error{"the desktop's pairing nonce does not match what it committed to"};
  desktop_nonce_ = desktop_nonce;
  code_ = tiltaim::pairing_code(crypto_, handshake_.handshake_hash(), phone_nonce_, desktop_nonce_);
  return {};
}

// Called once the last handshake message has been written or read, because split() derives the
// session keys from the finished handshake.
VoidResult PeerSession::establish() {
  Result<SessionKeys> keys = handshake_.split();
  if (!keys) return keys.error();
  channel_.emplace(crypto_, std::move(*keys));
  return {};
}

}  // namespace tiltaim
