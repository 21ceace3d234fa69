// The networking layer over ENet on 127.0.0.1: UDP payload bytes of one position update and of
// one button command, one-way latency of a position, and the server's cost per received
// position with 1, 16 and 256 connected phones (it must stay flat as phones are added).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/messages.h"
#include "core/net/network.h"
#include "core/network_behaviour.h"
#include "core/runtime.h"
#include "platform/enet/enet_transport.h"
#include "support/test_security.h"
#include "support/wire_sessions.h"

namespace tiltaim {
namespace {

// The cursor link's two kinds of traffic: a position (two floats, unreliable) and a button.
class BenchCursor : public NetworkBehaviour {
  TILTAIM_COMPONENT(BenchCursor)
 public:
  // Static, so all cursors in the process share one count: with 16 phones, one round of positions
  // raises it by 16. It is not reset between runs, so callers compare it with a value read
  // beforehand.
  static inline long positions = 0;
  // Written and subtracted on the same monotonic clock, because sender and receiver live in one
  // process; no clock matching is needed.
  static inline double last_arrival_s = 0.0;
  void CmdUpdateMousePosition(float x, float y) { send_command("CmdUpdateMousePosition", x, y); }
  void CmdLeftClic() { send_command("CmdLeftClic"); }

 protected:
  // The names registered here must equal the strings given to send_command above and to
  // remote_call_id in RawPhone::position, or the calls would not find their handlers.
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdUpdateMousePosition", &BenchCursor::on_position,
                  Delivery::UnreliableSequenced);
    calls.command("CmdLeftClic", &BenchCursor::on_click);
  }

 private:
  // Runs inside the server's service call, so a loop that sees the count rise after that call also
  // finds the arrival time set.
  void on_position(float x, float y) {
    x_ = x;
    y_ = y;
    ++positions;
    last_arrival_s = monotonic_now_s();
  }
  void on_click() {}
  float x_ = 0, y_ = 0;
};

NetworkConfig bench_config() {
  NetworkConfig config;
  config.bind_address = "127.0.0.1";
  // Port 0 lets the system pick a free port; callers read the real one from server_port() after
  // start_server().
  config.port = 0;
  // Must stay above the largest run, which connects 256 phones.
  config.max_connections = 300;
  // Every bench phone connects from 127.0.0.1 at once.
  config.max_unverified_per_address = 300;
  config.player_template = [](GameObject& p) { p.add_component<BenchCursor>(); };
  config.connected_scene.clear();
  config.offline_scene.clear();
  return test::with_test_security(config);
}

// A server and one phone in this process, each with its own runtime.
struct Pair {
  Runtime server_runtime;
  // The layer owns the transport; this pointer only gives access to the byte counters. It must be
  // declared before the layer, whose initialiser wraps it in a unique_ptr. The runtimes come
  // before their layers too, so they are destroyed after them.
  EnetTransport* server_transport;
  NetworkLayer server;
  Runtime phone_runtime;
  EnetTransport* phone_transport;
  NetworkLayer phone;

  Pair()
      : server_transport(new EnetTransport()),
        server(std::unique_ptr<Transport>(server_transport), bench_config()),
        phone_transport(new EnetTransport()),
        phone(std::unique_ptr<Transport>(phone_transport), bench_config()) {
    server.attach(server_runtime);
    phone.attach(phone_runtime);
    (void)server.start_server();
    phone.set_network_address("127.0.0.1:" + std::to_string(server.server_port()));
    (void)phone.start_client();
    // One thread drives both ends by turns, so neither may wait long for the other. The loop stops
    // once the phone's own cursor exists, or after 2000 rounds; callers must therefore still check
    // local() for null.
    for (int i = 0; i < 2000 && !local(); ++i) {
      server.service(0.0005);
      phone.service(0.0005);
    }
  }
  // Looks through the phone's root objects for a cursor marked as the local player. The phone's
  // runtime keeps ownership of the result.
  BenchCursor* local() const {
    for (auto& root : phone_runtime.roots())
      if (auto* c = root->get_component<BenchCursor>(); c && c->is_local_player()) return c;
    return nullptr;
  }
};

// The phone's cursor once connected; nullptr (and the benchmark marked failed) if it never was.
BenchCursor* connected_cursor(benchmark::State& state, const Pair& pair) {
  BenchCursor* cursor = pair.local();
  if (!cursor) state.SkipWithError("the phone did not connect");
  return cursor;
}

// Argument 0 measures a position, 1 a button. The transport's counters are cumulative, so each
// message's cost is the difference across one call and its flush.
void BM_UdpPayloadBytes(benchmark::State& state) {
  LogCapture quiet;
  Pair pair;
  BenchCursor* cursor = connected_cursor(state, pair);
  if (!cursor) return;
  const bool button = state.range(0) == 1;
  // Let connection traffic (acks, pings) settle, then count only what one send adds.
  for (int i = 0; i < 50; ++i) {
    pair.server.service(0.001);
    pair.phone.service(0.001);
  }
  double bytes = 0, datagrams = 0, messages = 0;
  for (auto _ : state) {
    const auto b0 = pair.phone_transport->udp_payload_bytes_sent();
    const auto d0 = pair.phone_transport->udp_datagrams_sent();
    if (button)
      cursor->CmdLeftClic();
    else
      cursor->CmdUpdateMousePosition(0.5f, 0.25f);
    // Without this flush the message could still be queued when the counters are read again.
    pair.phone.flush();
    bytes += static_cast<double>(pair.phone_transport->udp_payload_bytes_sent() - b0);
    datagrams += static_cast<double>(pair.phone_transport->udp_datagrams_sent() - d0);
    ++messages;
    state.PauseTiming();
    pair.server.service(0.002);  // acknowledges a button before the next one
    // Takes in what the server sent back, after this message's difference was taken and before the
    // next one's starting values are read.
    pair.phone.service(0.0);
    state.ResumeTiming();
  }
  state.counters["udp_payload_bytes"] = bytes / messages;
  state.counters["datagrams"] = datagrams / messages;
  state.SetLabel(button ? "button command (reliable; its acknowledgement not counted)"
                        : "position update (unreliable sequenced)");
}
BENCHMARK(BM_UdpPayloadBytes)->Arg(0)->Arg(1)->Iterations(2000);

void BM_PositionOneWayLatency(benchmark::State& state) {
  LogCapture quiet;
  Pair pair;
  BenchCursor* cursor = connected_cursor(state, pair);
  if (!cursor) return;
  std::vector<double> latency_us;
  for (auto _ : state) {
    // Read before sending, so that the wait below ends on a rise caused by this position.
    const long before = BenchCursor::positions;
    const double sent = monotonic_now_s();
    cursor->CmdUpdateMousePosition(0.5f, 0.5f);
    pair.phone.flush();
    while (BenchCursor::positions == before && monotonic_now_s() - sent < 0.1)
      pair.server.service(0.01);
    latency_us.push_back((BenchCursor::last_arrival_s - sent) * 1e6);
    pair.phone.service(0.0);
  }
  // Percentiles are picked by index from the sorted samples: with 2000 of them, p50 is element
  // 1000 and p99 element 1980.
  std::sort(latency_us.begin(), latency_us.end());
  state.counters["p50_us"] = latency_us[latency_us.size() / 2];
  state.counters["p99_us"] = latency_us[latency_us.size() * 99 / 100];
  state.SetLabel("send + flush on the phone to the command handler on the server");
}
BENCHMARK(BM_PositionOneWayLatency)->Iterations(2000);

// A phone made of a bare ENet transport: says hello, learns its object, sends positions.
struct RawPhone final : TransportEvents {
  EnetTransport transport;
  test::WireSessions sessions{HandshakeRole::Initiator};
  PeerId server = 0;
  // 0 means the server has not yet spawned this phone's object; the benchmark waits for every
  // phone to leave that state.
  NetId object = 0;
  void on_connected(PeerId peer) override {
    server = peer;
    transport.send(peer, sessions.hello(peer).bytes(), Delivery::Reliable);
  }
  void on_disconnected(PeerId, DisconnectCause) override { server = 0; }
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    std::vector<Writer> replies;
    // A handshake message can yield replies but no plain payload, so the replies go out before the
    // early return; otherwise the handshake would stall.
    const auto plain = sessions.receive(peer, bytes, replies);
    for (const Writer& reply : replies) transport.send(peer, reply.bytes(), Delivery::Reliable);
    if (!plain) return;
    const DecodedMessage d = decode_message(*plain);
    // Only the spawn flagged as this phone's own player counts, since the commands must name an
    // object it owns.
    if (const auto* s = std::get_if<SpawnMessage>(&d.message); s && s->local_player)
      object = s->net_id;
  }
  void position(float x, float y) {
    Writer w;
    // The arguments follow the header in the handler's order, x then y.
    begin_call(w, MessageType::Command, object, 0, remote_call_id("CmdUpdateMousePosition"));
    w.write_f32(x);
    w.write_f32(y);
    transport.send(server, sessions.outgoing(server, w.bytes()), Delivery::UnreliableSequenced);
    transport.flush();
  }
};

void BM_ServerCostPerPosition(benchmark::State& state) {
  LogCapture quiet;
  const int phones = static_cast<int>(state.range(0));
  Runtime runtime;
  NetworkLayer server(std::make_unique<EnetTransport>(), bench_config());
  server.attach(runtime);
  (void)server.start_server();
  std::vector<std::unique_ptr<RawPhone>> raw;
  for (int i = 0; i < phones; ++i) {
    raw.push_back(std::make_unique<RawPhone>());
    ConnectSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.server_port();
    (void)raw.back()->transport.connect(settings);
  }
  const double deadline = monotonic_now_s() + 20.0;
  auto all_ready = [&] {
    return std::all_of(raw.begin(), raw.end(), [](auto& p) { return p->object != 0; });
  };
  // The server and all phones share this thread, so each round services every one without waiting,
  // until all have an object or 20 seconds have passed.
  while (!all_ready() && monotonic_now_s() < deadline) {
    server.service(0.0);
    for (auto& p : raw) p->transport.service(0.0, *p);
  }
  if (!all_ready()) {
    state.SkipWithError("not every phone connected");
    return;
  }
  long handled = 0;
  for (auto _ : state) {
    for (auto& p : raw) p->position(0.5f, 0.5f);
    // Off the clock: let every datagram reach the server's socket, so only its work is timed.
    const double sent = monotonic_now_s();
    // Spins for half a millisecond without servicing the server, which leaves the datagrams queued
    // in its socket.
    while (monotonic_now_s() - sent < 0.0005) {
    }
    const long before = BenchCursor::positions;
    const long target = before + phones;
    const double start = monotonic_now_s();
    double end = start;
    // Positions are unreliable, so a lost one must not hang the loop: it gives up after 20 ms. The
    // end time moves only when a service call returns more than 0, which keeps trailing empty
    // polls out of the result.
    while (BenchCursor::positions < target && monotonic_now_s() - start < 0.02)
      if (server.service(0.0) > 0) end = monotonic_now_s();
    // The floor of one nanosecond keeps the reported time above zero even when nothing arrived.
    state.SetIterationTime(std::max(end - start, 1e-9));
    handled += BenchCursor::positions - before;
    for (auto& p : raw) p->transport.service(0.0, *p);  // acknowledgements, off the clock
  }
  // A rate divides by the measured seconds and the inversion flips it, giving nanoseconds per
  // position: 3200 positions in 0.016 s make 3.2e-6 / 0.016 = 0.0002, inverted 5000 ns.
  state.counters["ns_per_position"] =
      benchmark::Counter(static_cast<double>(handled) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // 1.0 when every position sent was handled; lower when some were lost or came after the 20 ms
  // limit.
  state.counters["received_share"] =
      static_cast<double>(handled) / (static_cast<double>(phones) * state.iterations());
  state.SetLabel("queued positions: ENet receive + decode + ownership check + handler");
}
// Manual time makes the benchmark use the values from SetIterationTime, so sending, spinning and
// acknowledgements stay out of the figures.
BENCHMARK(BM_ServerCostPerPosition)->Arg(1)->Arg(16)->Arg(256)->UseManualTime()->Iterations(200);

}  // namespace
}  // namespace tiltaim
