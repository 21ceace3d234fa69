// Runs under Wine (or on Windows): the ENet transport on Winsock connects a client to a server on
// loopback and carries a reliable message, each side sleeping in its Winsock wait.
// Exit code 0 when every check holds; each failure is printed.
#include <cstdio>
#include <string>

#include "core/monotonic_clock.h"
#include "platform/enet/enet_transport.h"

using namespace tiltaim;

namespace {

int g_failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++g_failures;
}

struct Events : TransportEvents {
  PeerId connected = 0;
  std::string received;
  void on_connected(PeerId peer) override { connected = peer; }
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId, std::span<const std::uint8_t> bytes) override {
    received.assign(bytes.begin(), bytes.end());
  }
};

// Services both sides until `done` holds or 20 s pass (a bound for a stuck run, not a timing).
template <typename Done>
bool service_until(EnetTransport& server, Events& server_events, EnetTransport& client,
                   Events& client_events, Done done) {
  const double give_up = monotonic_now_s() + 20.0;
  while (!done()) {
    if (monotonic_now_s() > give_up) return false;
    server.service(0.01, server_events);
    client.service(0.01, client_events);
  }
  return true;
}

}  // namespace

int main() {
  EnetTransport server;
  EnetTransport client;
  Events server_events;
  Events client_events;
  ListenSettings listen;
  listen.bind_address = "127.0.0.1";
  listen.port = 0;
  const VoidResult listening = server.listen(listen);
  check(static_cast<bool>(listening) && server.local_port() != 0, "the server listens on loopback");
  ConnectSettings connect;
  connect.host = "127.0.0.1";
  connect.port = server.local_port();
  check(static_cast<bool>(client.connect(connect)), "the client starts connecting");
  check(service_until(server, server_events, client, client_events,
                      [&] { return server_events.connected != 0 && client_events.connected != 0; }),
        "both sides see the connection");
  const std::string hello = "hello over Winsock";
  client.send(client_events.connected,
              {reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size()},
              Delivery::Reliable);
  check(service_until(server, server_events, client, client_events,
                      [&] { return !server_events.received.empty(); }) &&
            server_events.received == hello,
        "a reliable message arrives whole");
  client.close(1.0);
  server.close(1.0);
  return g_failures == 0 ? 0 : 1;
}
