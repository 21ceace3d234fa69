#pragma once
// One connection's security, as the networking layer keeps it for each peer: the handshake
// (core/net/noise_handshake.h) in the order the messages travel, what each side tells about
// itself in it, the pairing nonces and code (core/net/pairing_code.h), and afterwards the
// sealed channel (core/net/sealed_channel.h).
//
//   phone: write_hello   ->  desktop: answer_hello
//   phone: read_reply    <-
//   phone: write_finish  ->  desktop: read_finish (established on both sides from here)
//   phone: reveal        <-  desktop: desktop_nonce, only when it asks its user to pair
//
// Handshake payloads: the desktop's reply carries the commitment to its nonce (32 bytes) and
// its name (a text); the phone's finish carries its nonce (32 bytes) and its name (a text).
//
// A phone that paired with the desktop already knows its long-term key and proves its own in
// its first message instead (Noise IK; no pairing nonces, no code):
//
//   phone: write_hello   ->  desktop: read_proving_hello (the phone's key is known here)
//                            desktop: write_proving_reply, only to a key it trusts
//   phone: read_reply    <-  (established on both sides from here)
//
// IK payloads: the phone's hello carries its name (a text), the desktop's reply its name.
// Names are at most kMaxNameBytes and come back made safe to show (core/shown_text.h).

#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.h"
#include "core/net/noise_handshake.h"
#include "core/net/pairing_code.h"
#include "core/net/sealed_channel.h"
#include "core/net/writer.h"
#include "core/result.h"

namespace tiltaim {

class Reader;

// What the other side proved and told about itself.
struct PeerIdentity {
  std::string name;
  std::string fingerprint;  // of the long-term key it proved it holds
};

class PeerSession {
 public:
  static constexpr std::size_t kMaxNameBytes = 256;

  // NOTE: `crypto` must outlive the session.
  // XX on either side; the desktop's side of IK with `pattern` IK.
  PeerSession(const Crypto& crypto, HandshakeRole role, const KeyPair& identity,
              std::string_view own_name, HandshakePattern pattern = HandshakePattern::XX);
  // The phone's side of IK, to the desktop whose long-term key is `desktop_key`.
  PeerSession(const Crypto& crypto, const KeyPair& identity, std::string_view own_name,
              const PublicKey& desktop_key);

  HandshakePattern pattern() const { return handshake_.pattern(); }
  // The other side's long-term key, once known (IK's phone: from the start).
  const std::optional<PublicKey>& peer_key() const { return handshake_.remote_static(); }

  // Phone: appends the first handshake message's bytes (they follow Hello's version).
  VoidResult write_hello(Writer& out);
  // Desktop: reads those bytes and appends the second message.
  VoidResult answer_hello(ByteView handshake, Writer& out);
  // Desktop, IK: reads the hello's bytes; the phone's identity is known from here, so check it
  // before write_proving_reply.
  Result<PeerIdentity> read_proving_hello(ByteView handshake);
  // Desktop, IK: appends its answer; established from here.
  VoidResult write_proving_reply(Writer& out);
  // Phone: reads the second message; the desktop's identity is known from here, so check it
  // before write_finish (XX). IK: established from here.
  Result<PeerIdentity> read_reply(ByteView handshake);
  // Phone: appends the third message; established from here.
  VoidResult write_finish(Writer& out);
  // Desktop: reads the third message; established from here.
  Result<PeerIdentity> read_finish(ByteView handshake);

  // Desktop: the nonce it reveals to a phone whose pairing it asks its user about.
  const PairingNonce& desktop_nonce() const { return desktop_nonce_; }
  // Phone: takes the revealed nonce; fails when it does not match the commitment (someone in
  // between, or a broken desktop).
  VoidResult reveal(const PairingNonce& desktop_nonce);
  // Six digits once both nonces are known (desktop: after read_finish; phone: after reveal);
  // empty before.
  const std::string& pairing_code() const { return code_; }

  bool established() const { return channel_.has_value(); }
  // NOTE: null until established.
  SealedChannel* channel() { return channel_ ? &*channel_ : nullptr; }
  const PeerIdentity& peer() const { return peer_; }

 private:
  VoidResult establish();
  Result<PeerIdentity> identity_of(Reader& payload);

  const Crypto& crypto_;
  std::string own_name_;
  NoiseHandshake handshake_;
  PairingNonce desktop_nonce_{};
  PairingNonce phone_nonce_{};
  Hash commitment_{};
  std::string code_;
  PeerIdentity peer_;
  std::optional<SealedChannel> channel_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace tiltaim
