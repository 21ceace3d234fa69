// Beside bench_sealing's cost of sealing and opening: the replay window's own look-up, what
// refusing a replayed or a forged position costs the desktop (a flood of either), and a
// position's bytes before and after sealing as its packed counter grows. The UDP payload with
// ENet's own header is network_bench's udp_payload_bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/net/messages.h"
#include "core/net/peer_session.h"
#include "core/net/remote_calls.h"
#include "core/net/replay_window.h"
#include "core/net/sealed_channel.h"
#include "core/net/writer.h"
#include "support/test_crypto.h"

namespace tiltaim {
namespace {

// The phone's and the desktop's session after the three handshake messages.
struct EstablishedPair {
  KeyPair phone_identity = test::test_crypto().generate_key_pair();
  KeyPair desktop_identity = test::test_crypto().generate_key_pair();
  PeerSession phone{test::test_crypto(), HandshakeRole::Initiator, phone_identity, "phone"};
  PeerSession desktop{test::test_crypto(), HandshakeRole::Responder, desktop_identity, "desktop"};
  bool ok = false;

  EstablishedPair() {
    Writer hello, reply, finish;
    ok = phone.write_hello(hello) && desktop.answer_hello(hello.bytes(), reply) &&
         phone.read_reply(reply.bytes()) && phone.write_finish(finish) &&
         desktop.read_finish(finish.bytes()) && phone.established() && desktop.established();
  }
  SealedChannel& phone_channel() { return *phone.channel(); }
  SealedChannel& desktop_channel() { return *desktop.channel(); }
};

// The phone's CmdUpdateMousePosition as the networking layer writes it before sealing: the
// command header for a typical first player object, then the two screen fractions.
Writer position_message() {
  Writer w;
  begin_call(w, MessageType::Command, 1, 0, remote_call_id("CmdUpdateMousePosition"));
  w.write_f32(0.60526f);
  w.write_f32(0.25f);
  return w;
}

bool established_or_skip(benchmark::State& state, const EstablishedPair& pair) {
  if (!pair.ok) state.SkipWithError("the handshake did not complete");
  return pair.ok;
}

// Starts the phone's direction `skip` messages into its session.
void advance(SealedChannel& channel, std::uint64_t skip) {
  const Writer plain = position_message();
  Writer out;
  for (std::uint64_t i = 0; i < skip; ++i) channel.seal(plain.bytes(), out);
}

// A position's bytes before and after sealing, once the phone's direction has sealed
// `range(0)` messages: the packed counter takes 1 byte for the first 2 s of positions at
// 60 per second, 2 bytes up to 4.5 minutes, 3 bytes up to 9.7 hours, then 4 and 5.
void BM_SealedPositionBytes(benchmark::State& state) {
  EstablishedPair pair;
  if (!established_or_skip(state, pair)) return;
  advance(pair.phone_channel(), static_cast<std::uint64_t>(state.range(0)));
  const Writer plain = position_message();
  Writer sealed;
  for (auto _ : state) pair.phone_channel().seal(plain.bytes(), sealed);
  state.counters["plain_bytes"] = static_cast<double>(plain.size());
  state.counters["sealed_bytes"] = static_cast<double>(sealed.size());
  state.counters["overhead_bytes"] = static_cast<double>(sealed.size() - plain.size());
  state.SetLabel("message bytes; ENet adds 10 to either in a UDP datagram of its own");
}
BENCHMARK(BM_SealedPositionBytes)->Arg(0)->Arg(128)->Arg(16384)->Arg(2097152)->Iterations(1);

// What a flood of replays or forgeries costs the desktop: a replayed counter is refused by the
// window before any cryptography, a forged tag only after Poly1305 has checked it.
void BM_RefusePosition(benchmark::State& state) {
  const bool forged = state.range(0) == 1;
  EstablishedPair pair;
  if (!established_or_skip(state, pair)) return;
  const Writer plain = position_message();
  Writer sealed;
  pair.phone_channel().seal(plain.bytes(), sealed);
  std::vector<std::uint8_t> message(sealed.bytes().begin(), sealed.bytes().end());
  std::vector<std::uint8_t> opened;
  if (forged)
    message.back() ^= 0x01;  // one bit of the tag
  else
    (void)pair.desktop_channel().open(message, opened);
  const OpenResult expected = forged ? OpenResult::Forged : OpenResult::Replayed;
  long accepted = 0;
  for (auto _ : state)
    if (pair.desktop_channel().open(message, opened) != expected) ++accepted;
  if (accepted) state.SkipWithError("a replayed or forged position was not refused as such");
  state.SetLabel(forged ? "desktop: a forged position refused" : "desktop: a replay refused");
}
BENCHMARK(BM_RefusePosition)->Arg(0)->Arg(1);

// The replay window alone (look, then mark), for counters in order and for a stream that
// arrives out of order: each group of four in reverse, as a reordering network delivers it.
void BM_ReplayWindowCheck(benchmark::State& state) {
  const bool reordered = state.range(0) == 1;
  ReplayWindow window;
  std::uint64_t base = 0;
  std::uint64_t step = 0;
  long refused = 0;
  for (auto _ : state) {
    const std::uint64_t counter = reordered ? base + (3 - step) : base + step;
    if (window.fresh(counter))
      window.mark(counter);
    else
      ++refused;
    if (++step == 4) {
      step = 0;
      base += 4;
    }
    benchmark::DoNotOptimize(window.highest());
  }
  if (refused) state.SkipWithError("a new counter was refused");
  state.SetLabel(reordered ? "fresh + mark, groups of four reversed" : "fresh + mark, in order");
}
BENCHMARK(BM_ReplayWindowCheck)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tiltaim
