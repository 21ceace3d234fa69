#pragma once
// The security of a hand-driven test peer (one that speaks the wire protocol itself), per
// connection: a client side says hello when the test asks, a server side answers hellos by
// itself (a proving hello too, whatever its key), both finish the handshake by themselves, seal
// what they send once it ended and open what arrives. Tests then read and write plain messages as
// in protocol version 1, and use send_plain for bytes that must travel as they are.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/net/messages.h"
#include "core/net/peer_session.h"
#include "support/test_crypto.h"

namespace tiltaim::test {

class WireSessions {
 public:
  explicit WireSessions(HandshakeRole role, std::string name = "raw test peer")
      : role_(role), name_(std::move(name)) {}

  KeyPair identity = test_crypto().generate_key_pair();
  std::uint64_t unopened = 0;  // sealed messages that did not open

  // Client: the hello that starts a session on `peer`.
  Writer hello(PeerId peer, std::uint16_t version = kNetworkProtocolVersion) {
    PeerSession& session = fresh(peer);
    Writer handshake, out;
    (void)session.write_hello(handshake);
    encode_hello(out, {version, handshake.bytes()});
    return out;
  }

  // Client: a proving hello (the phone knows `desktop_key` already) that starts a session.
  Writer proving_hello(PeerId peer, const PublicKey& desktop_key,
                       std::uint16_t version = kNetworkProtocolVersion) {
    sessions_.erase(peer);
    PeerSession& session =
        sessions_.try_emplace(peer, test_crypto(), identity, name_, desktop_key).first->second;
    Writer handshake, out;
    (void)session.write_hello(handshake);
    encode_hello(out, {version, handshake.bytes(), HelloHandshake::IK});
    return out;
  }

  // A message that arrived on `peer`: the plain message for the test, or nothing for the
  // handshake's own traffic (whose answers are appended to `replies`, to send as they are).
  std::optional<std::vector<std::uint8_t>> receive(PeerId peer, ByteView bytes,
                                                   std::vector<Writer>& replies) {
    const DecodedMessage d = decode_message(bytes);
    if (const auto* hello = std::get_if<HelloMessage>(&d.message);
        hello && role_ == HandshakeRole::Responder) {
      Writer handshake, out;
      if (hello->kind == HelloHandshake::IK) {
        PeerSession& session = fresh(peer, HandshakePattern::IK);
        if (session.read_proving_hello(hello->handshake) &&
            session.write_proving_reply(handshake)) {
          encode_handshake_reply(out, {handshake.bytes()});
          replies.push_back(std::move(out));
        }
      } else if (fresh(peer).answer_hello(hello->handshake, handshake)) {
        encode_handshake_reply(out, {handshake.bytes()});
        replies.push_back(std::move(out));
      }
      return std::nullopt;
    }
    PeerSession* s = session(peer);
    if (const auto* reply = std::get_if<HandshakeReplyMessage>(&d.message); reply && s) {
      Writer handshake, out;
      if (!s->read_reply(reply->handshake) || s->pattern() == HandshakePattern::IK)
        return std::nullopt;
      if (s->write_finish(handshake)) {
        encode_handshake_finish(out, {handshake.bytes()});
        replies.push_back(std::move(out));
      }
      return std::nullopt;
    }
    if (const auto* finish = std::get_if<HandshakeFinishMessage>(&d.message); finish && s) {
      (void)s->read_finish(finish->handshake);
      return std::nullopt;
    }
    if (std::holds_alternative<SealedMessage>(d.message) && s && s->established()) {
      std::vector<std::uint8_t> plain;
      if (s->channel()->open(bytes, plain) != OpenResult::Opened) {
        ++unopened;
        return std::nullopt;
      }
      const DecodedMessage inner = decode_message(plain);
      if (const auto* code = std::get_if<PairingCodeMessage>(&inner.message))
        (void)s->reveal(code->desktop_nonce);
      return plain;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

  // What to send for `message` on `peer`: sealed once its session ended, else as it is.
  std::vector<std::uint8_t> outgoing(PeerId peer, ByteView message) {
    PeerSession* s = session(peer);
    if (!s || !s->established()) return {message.begin(), message.end()};
    Writer sealed;
    s->channel()->seal(message, sealed);
    return {sealed.bytes().begin(), sealed.bytes().end()};
  }

  PeerSession* session(PeerId peer) {
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? nullptr : &it->second;
  }
  bool established(PeerId peer) {
    PeerSession* s = session(peer);
    return s && s->established();
  }

 private:
  PeerSession& fresh(PeerId peer, HandshakePattern pattern = HandshakePattern::XX) {
    sessions_.erase(peer);
    return sessions_.try_emplace(peer, test_crypto(), role_, identity, name_, pattern)
        .first->second;
  }

  HandshakeRole role_;
  std::string name_;
  std::map<PeerId, PeerSession> sessions_;
};

}  // namespace tiltaim::test
