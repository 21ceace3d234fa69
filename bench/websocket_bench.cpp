// One position from a phone to the desktop's command handler over the two transports a desktop
// serves, side by side on 127.0.0.1: ENet (UDP) as the native phone speaks it, and the
// WebSocket over TLS that a phone in a browser uses (here its native client, so what is
// measured is the transport, not the browser). Goal: the WebSocket within 0.3 ms of ENet at p50.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/network.h"
#include "core/network_behaviour.h"
#include "core/runtime.h"
#include "platform/enet/enet_transport.h"
#include "platform/websocket/web_certificate.h"
#include "platform/websocket/websocket_client_transport.h"
#include "platform/websocket/websocket_server_transport.h"
#include "support/test_security.h"

namespace tiltaim {
namespace {

class BenchCursor : public NetworkBehaviour {
  TILTAIM_COMPONENT(BenchCursor)
 public:
  static inline long positions = 0;
  static inline double last_arrival_s = 0.0;
  void CmdUpdateMousePosition(float x, float y) { send_command("CmdUpdateMousePosition", x, y); }

 protected:
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdUpdateMousePosition", &BenchCursor::on_position,
                  Delivery::UnreliableSequenced);
  }

 private:
  void on_position(float, float) {
    ++positions;
    last_arrival_s = monotonic_now_s();
  }
};

NetworkConfig bench_config() {
  NetworkConfig config;
  config.bind_address = "127.0.0.1";
  config.port = 0;
  config.player_template = [](GameObject& p) { p.add_component<BenchCursor>(); };
  config.connected_scene.clear();
  config.offline_scene.clear();
  return test::with_test_security(config);
}

std::unique_ptr<Transport> server_transport(bool web) {
  if (!web) return std::make_unique<EnetTransport>();
  WebSocketServerConfig config;
  config.certificate = *make_web_certificate({"bench desk", "localhost", {}});
  return std::make_unique<WebSocketServerTransport>(std::move(config));
}

std::unique_ptr<Transport> phone_transport(bool web) {
  if (!web) return std::make_unique<EnetTransport>();
  return std::make_unique<WebSocketClientTransport>();
}

void BM_PositionOneWayLatency(benchmark::State& state) {
  LogCapture quiet;
  const bool web = state.range(0) == 1;
  Runtime server_runtime, phone_runtime;
  NetworkLayer server(server_transport(web), bench_config());
  NetworkLayer phone(phone_transport(web), bench_config());
  server.attach(server_runtime);
  phone.attach(phone_runtime);
  (void)server.start_server();
  phone.set_network_address("127.0.0.1:" + std::to_string(server.server_port()));
  (void)phone.start_client();
  BenchCursor* cursor = nullptr;
  for (int i = 0; i < 4000 && !cursor; ++i) {
    server.service(0.0005);
    phone.service(0.0005);
    for (auto& root : phone_runtime.roots())
      if (auto* c = root->get_component<BenchCursor>(); c && c->is_local_player()) cursor = c;
  }
  if (!cursor) {
    state.SkipWithError("the phone did not connect");
    return;
  }
  std::vector<double> latency_us;
  for (auto _ : state) {
    const long before = BenchCursor::positions;
    const double sent = monotonic_now_s();
    cursor->CmdUpdateMousePosition(0.5f, 0.5f);
    phone.flush();
    while (BenchCursor::positions == before && monotonic_now_s() - sent < 0.1) {
      server.service(0.01);
      phone.flush();
    }
    latency_us.push_back((BenchCursor::last_arrival_s - sent) * 1e6);
    phone.service(0.0);
  }
  std::sort(latency_us.begin(), latency_us.end());
  state.counters["p50_us"] = latency_us[latency_us.size() / 2];
  state.counters["p99_us"] = latency_us[latency_us.size() * 99 / 100];
  state.SetLabel(web ? "WebSocket over TLS (the browser phone's transport)"
                     : "ENet over UDP (the native phone's transport)");
}
BENCHMARK(BM_PositionOneWayLatency)->Arg(0)->Arg(1)->Iterations(2000);

}  // namespace
}  // namespace tiltaim
