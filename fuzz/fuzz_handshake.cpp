// libFuzzer target: the handshake's readers (core/net/peer_session.h) with every message of a
// real handshake replaced in turn by the input. The input's first byte picks the message: 0 the
// hello the desktop reads, 1 the reply the phone reads, 2 the finish the desktop reads, 3 the
// pairing nonce the phone checks; of the proving handshake, 4 the hello the desktop reads and
// 5 the reply the phone reads. Nothing may crash or read out of bounds, and a replaced message
// may only be accepted when it is the real one (a proving hello also when it proves some key
// to this desktop: anyone may make one with a key of their own).

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/net/peer_session.h"
#include "support/test_crypto.h"

using namespace tiltaim;

namespace {

std::vector<std::uint8_t> bytes(const Writer& w) {
  return {w.bytes().begin(), w.bytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Crypto& crypto = test::test_crypto();
  static const KeyPair phone_key = crypto.generate_key_pair();
  static const KeyPair desktop_key = crypto.generate_key_pair();
  const std::uint8_t stage = data[0] % 6;
  const ByteView input(data + 1, size - 1);
  auto same = [&](const Writer& w) {
    return input.size() == w.bytes().size() &&
           std::memcmp(input.data(), w.bytes().data(), input.size()) == 0;
  };
  if (stage >= 4) {
    PeerSession prover(crypto, phone_key, "phone", desktop_key.public_key);
    PeerSession verifier(crypto, HandshakeRole::Responder, desktop_key, "desktop",
                         HandshakePattern::IK);
    Writer proving_hello, proving_reply;
    if (!prover.write_hello(proving_hello)) __builtin_trap();
    if (stage == 4) {
      const Result<PeerIdentity> proved = verifier.read_proving_hello(input);
      // Whatever it proved, the desktop's answer must follow from it.
      if (proved && !verifier.write_proving_reply(proving_reply)) __builtin_trap();
      return 0;
    }
    if (!verifier.read_proving_hello(proving_hello.bytes()) ||
        !verifier.write_proving_reply(proving_reply))
      __builtin_trap();
    if (prover.read_reply(input) && !same(proving_reply)) __builtin_trap();  // a changed reply
    return 0;
  }
  PeerSession phone(crypto, HandshakeRole::Initiator, phone_key, "phone");
  PeerSession desktop(crypto, HandshakeRole::Responder, desktop_key, "desktop");

  Writer hello, reply, finish;
  (void)phone.write_hello(hello);
  if (stage == 0) {
    (void)desktop.answer_hello(input, reply);
    return 0;
  }
  if (!desktop.answer_hello(hello.bytes(), reply)) __builtin_trap();
  if (stage == 1) {
    const bool real = input.size() == reply.bytes().size() &&
                      std::memcmp(input.data(), reply.bytes().data(), input.size()) == 0;
    if (phone.read_reply(input) && !real) __builtin_trap();  // a changed reply verified
    return 0;
  }
  if (!phone.read_reply(reply.bytes()) || !phone.write_finish(finish)) __builtin_trap();
  if (stage == 2) {
    const auto real = bytes(finish);
    const bool same =
        input.size() == real.size() && std::memcmp(input.data(), real.data(), input.size()) == 0;
    if (desktop.read_finish(input) && !same) __builtin_trap();
    return 0;
  }
  if (!desktop.read_finish(finish.bytes())) __builtin_trap();
  PairingNonce nonce{};
  std::memcpy(nonce.data(), input.data(), std::min(input.size(), nonce.size()));
  const bool real = nonce == desktop.desktop_nonce();
  if (phone.reveal(nonce) && !real) __builtin_trap();  // a nonce it never committed to
  return 0;
}
