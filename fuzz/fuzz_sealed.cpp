// libFuzzer target: opening sealed messages (core/net/sealed_channel.h) of a finished session.
// The input is cut into messages; each is opened as it is, and is also XORed into a real
// sealed position, which must then open only where the XOR changed nothing. Opened messages
// open once: a second copy is a replay.

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/net/peer_session.h"
#include "loopback_peer.h"
#include "support/test_crypto.h"

using namespace tiltaim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Crypto& crypto = test::test_crypto();
  static const KeyPair phone_key = crypto.generate_key_pair();
  static const KeyPair desktop_key = crypto.generate_key_pair();
  PeerSession phone(crypto, HandshakeRole::Initiator, phone_key, "phone");
  PeerSession desktop(crypto, HandshakeRole::Responder, desktop_key, "desktop");
  Writer hello, reply, finish;
  if (!phone.write_hello(hello) || !desktop.answer_hello(hello.bytes(), reply) ||
      !phone.read_reply(reply.bytes()) || !phone.write_finish(finish) ||
      !desktop.read_finish(finish.bytes()))
    __builtin_trap();
  SealedChannel& sender = *phone.channel();
  SealedChannel& receiver = *desktop.channel();

  std::vector<std::uint8_t> plain;
  const std::uint8_t position[] = {7, 1, 1, 0xEC, 0x15, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F};
  for (const auto& message : fuzz::split_messages(data, size)) {
    (void)receiver.open(message, plain);
    Writer sealed;
    if (!sender.seal(position, sealed)) return 0;
    std::vector<std::uint8_t> changed(sealed.bytes().begin(), sealed.bytes().end());
    bool any = false;
    for (std::size_t i = 0; i < message.size() && i < changed.size(); ++i) {
      changed[i] ^= message[i];
      any = any || message[i] != 0;
    }
    const OpenResult opened = receiver.open(changed, plain);
    if (opened == OpenResult::Opened && any) __builtin_trap();  // a changed message opened
    if (opened == OpenResult::Opened && receiver.open(changed, plain) != OpenResult::Replayed)
      __builtin_trap();  // the same message opened twice
  }
  return 0;
}
