// What a raw ENet connect flood costs the desktop per datagram: the transport's whole handling of
// a forged connect (ENet's own, the guard's look at the header and its pass over the peer table,
// and dropping the oldest half-open entry once the limits are reached), with the 1,040-entry
// table of a desktop of 16 phones. Beside it, a datagram that is no connect (the guard only reads
// its header) and, for scale, the same connects before the limits are reached.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/log.h"
#include "platform/enet/enet_transport.h"
#include "support/connect_flood.h"

namespace tiltaim {
namespace {

struct NoEvents final : TransportEvents {
  void on_connected(PeerId) override {}
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId, std::span<const std::uint8_t>) override {}
};

constexpr int kBatch = 64;

// Arg 0: from 40 addresses, the table's half-open limit reached (every connect drops one).
// Arg 1: from 1 address (its own limit reached). Arg 2: connects addressed to a peer (not new).
void BM_FloodCostPerDatagram(benchmark::State& state) {
  LogCapture quiet;  // the flood's warnings, every 10^n-th, are not the figure
  EnetTransport server;
  ListenSettings settings;
  settings.bind_address = "127.0.0.1";
  settings.port = 0;
  settings.max_peers = 1040;
  if (!server.listen(settings)) {
    state.SkipWithError("cannot listen");
    return;
  }
  const int addresses = state.range(0) == 1 ? 1 : 40;
  test::ConnectFlood flood(test::flood_addresses(addresses), server.local_port());
  if (!flood.ready(static_cast<std::size_t>(addresses))) {
    state.SkipWithError("cannot bind the flood's addresses");
    return;
  }
  NoEvents events;
  if (state.range(0) != 2) {
    flood.send(256);
    while (server.service(0, events) > 0) {
    }
    server.service(0, events);
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 2)
      for (int i = 0; i < kBatch; ++i) flood.send_raw(test::enet_datagram_to_peer(5));
    else
      flood.send(kBatch);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    server.service(0, events);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["half_open"] = server.half_open_peers();
  state.counters["dropped"] = static_cast<double>(server.half_open_dropped());
}
BENCHMARK(BM_FloodCostPerDatagram)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(500);

}  // namespace
}  // namespace tiltaim
