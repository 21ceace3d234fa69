// The cost of the sealed link per position update: sealing one position (the phone), opening it
// (the desktop: replay window and tag), both together, and one whole handshake on both sides
// (what each connection attempt costs the desktop), the pairing one and the proving one.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/net/peer_session.h"
#include "support/test_crypto.h"

namespace tiltaim {
namespace {

// CmdUpdateMousePosition for object 1, component 1, as the phone sends it (13 bytes).
constexpr std::uint8_t kPosition[] = {7, 1, 1, 0xEC, 0x15, 0x52, 0xF2, 0x1A, 0x3F, 0, 0, 0, 0x3F};

// Runs the whole three-message handshake in its constructor, so a benchmark starts from two
// sessions that share keys, or finds `ok` false and skips before touching `channel()`.
struct Sessions {
  Sessions()
      : phone(test::test_crypto(), HandshakeRole::Initiator, phone_key, "phone"),
        desktop(test::test_crypto(), HandshakeRole::Responder, desktop_key, "desktop") {
    Writer hello, reply, finish;
    // Each step consumes the message the step before it wrote, so the order is fixed; `&&` stops
    // at the first failure and leaves `ok` false.
    ok = phone.write_hello(hello) && desktop.answer_hello(hello.bytes(), reply) &&
         phone.read_reply(reply.bytes()) && phone.write_finish(finish) &&
         desktop.read_finish(finish.bytes());
  }
  // The key pairs must stay declared above the sessions: members are initialised in declaration
  // order, and the constructor hands these keys to `phone` and `desktop`.
  KeyPair phone_key = test::test_crypto().generate_key_pair();
  KeyPair desktop_key = test::test_crypto().generate_key_pair();
  PeerSession phone, desktop;
  bool ok = false;
};

// Times the phone's half alone; nothing opens the messages, so the desktop's session only serves
// to complete the handshake.
void BM_SealPosition(benchmark::State& state) {
  Sessions s;
  if (!s.ok) return state.SkipWithError("handshake failed");
  Writer sealed;
  for (auto _ : state) {
    s.phone.channel()->seal(kPosition, sealed);
    benchmark::DoNotOptimize(sealed.bytes().data());
  }
  // Read after the loop, so this is the size of the last message sealed. The counter packed into a
  // message grows with the number sealed, so the figure can depend on how many iterations ran.
  state.counters["sealed_bytes"] = static_cast<double>(sealed.bytes().size());
}
BENCHMARK(BM_SealPosition);

// A message opens only once, since the replay window refuses its counter the second time. Every
// iteration therefore needs a message of its own, sealed before the timed loop so that the phone's
// cost stays out of the figure.
void BM_OpenPosition(benchmark::State& state) {
  Sessions s;
  if (!s.ok) return state.SkipWithError("handshake failed");
  // Sealed beforehand, in order, as they arrive.
  std::vector<std::vector<std::uint8_t>> messages;
  Writer sealed;
  for (int i = 0; i < 1 << 16; ++i) {
    s.phone.channel()->seal(kPosition, sealed);
    // Copied out because the next `seal` reuses `sealed`.
    messages.emplace_back(sealed.bytes().begin(), sealed.bytes().end());
  }
  std::vector<std::uint8_t> plain;
  size_t next = 0;
  for (auto _ : state) {
    // With 65536 messages and 65536 iterations, `next` reaches the end only after the last one;
    // this catches an iteration count raised without sealing more.
    if (next == messages.size()) {
      state.SkipWithError("ran out of sealed messages");
      break;
    }
    if (s.desktop.channel()->open(messages[next++], plain) != OpenResult::Opened)
      state.SkipWithError("a position did not open");
  }
}
// Fixed to the number of messages sealed above; the two must change together, as a count chosen by
// the library could exceed the supply.
BENCHMARK(BM_OpenPosition)->Iterations(1 << 16);

// Each round seals under a new counter and opens it at once, so no message is a replay and the
// library may choose any iteration count.
void BM_SealAndOpenPosition(benchmark::State& state) {
  Sessions s;
  if (!s.ok) return state.SkipWithError("handshake failed");
  Writer sealed;
  std::vector<std::uint8_t> plain;
  for (auto _ : state) {
    s.phone.channel()->seal(kPosition, sealed);
    if (s.desktop.channel()->open(sealed.bytes(), plain) != OpenResult::Opened)
      state.SkipWithError("a position did not open");
  }
}
BENCHMARK(BM_SealAndOpenPosition);

// The long-term key pairs are made once, outside the timing; the sessions are built inside it, so
// each round is a complete handshake from the start, with its ephemeral keys.
void BM_WholeHandshake(benchmark::State& state) {
  const KeyPair phone_key = test::test_crypto().generate_key_pair();
  const KeyPair desktop_key = test::test_crypto().generate_key_pair();
  for (auto _ : state) {
    PeerSession phone(test::test_crypto(), HandshakeRole::Initiator, phone_key, "phone");
    PeerSession desktop(test::test_crypto(), HandshakeRole::Responder, desktop_key, "desktop");
    Writer hello, reply, finish;
    if (!(phone.write_hello(hello) && desktop.answer_hello(hello.bytes(), reply) &&
          phone.read_reply(reply.bytes()) && phone.write_finish(finish) &&
          desktop.read_finish(finish.bytes())))
      state.SkipWithError("handshake failed");
  }
  state.SetLabel("both sides: 3 messages, 6 X25519 agreements, 2 ephemeral key pairs");
}
BENCHMARK(BM_WholeHandshake)->Unit(benchmark::kMicrosecond);

// The proving handshake of a phone that paired; the desktop's half alone is what a flood of
// proving hellos with keys of their own costs it until they are closed.
void BM_WholeProvingHandshake(benchmark::State& state) {
  // The phone's session is given the desktop's public key up front, which is what lets two
  // messages do the work of three. The cost is four agreements a side instead of three.
  const KeyPair phone_key = test::test_crypto().generate_key_pair();
  const KeyPair desktop_key = test::test_crypto().generate_key_pair();
  for (auto _ : state) {
    PeerSession phone(test::test_crypto(), phone_key, "phone", desktop_key.public_key);
    PeerSession desktop(test::test_crypto(), HandshakeRole::Responder, desktop_key, "desktop",
                        HandshakePattern::IK);
    Writer hello, reply;
    // The desktop's answer is split into reading the hello and writing the reply, so the first
    // half can also be timed alone, as BM_DesktopReadsAProvingHello does.
    if (!(phone.write_hello(hello) && desktop.read_proving_hello(hello.bytes()) &&
          desktop.write_proving_reply(reply) && phone.read_reply(reply.bytes())))
      state.SkipWithError("handshake failed");
  }
  state.SetLabel("both sides: 2 messages, 8 X25519 agreements, 2 ephemeral key pairs");
}
BENCHMARK(BM_WholeProvingHandshake)->Unit(benchmark::kMicrosecond);

// One hello, written before the timing, is read by a new desktop session each round, so the
// phone's work is not counted. Building the desktop's session is. Of the desktop's four agreements
// in the full exchange, two fall here and the other two come with the reply.
void BM_DesktopReadsAProvingHello(benchmark::State& state) {
  const KeyPair phone_key = test::test_crypto().generate_key_pair();
  const KeyPair desktop_key = test::test_crypto().generate_key_pair();
  PeerSession phone(test::test_crypto(), phone_key, "phone", desktop_key.public_key);
  Writer hello;
  if (!phone.write_hello(hello)) state.SkipWithError("no hello");
  for (auto _ : state) {
    PeerSession desktop(test::test_crypto(), HandshakeRole::Responder, desktop_key, "desktop",
                        HandshakePattern::IK);
    if (!desktop.read_proving_hello(hello.bytes())) state.SkipWithError("hello did not verify");
  }
  state.SetLabel("the desktop: 2 X25519 agreements, before it looks the key up");
}
BENCHMARK(BM_DesktopReadsAProvingHello)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tiltaim
