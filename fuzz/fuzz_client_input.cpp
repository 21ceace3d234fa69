// libFuzzer target: what a desktop can send to a phone. A hand-driven server finishes the
// handshake with a fresh client, welcomes it and spawns its local player (the networked test
// component), all sealed; then every message cut from the input goes to the client, sealed or
// plain as the input's first byte of each message says, and the client runs two frames.

#include <cstdint>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "network/wire_messages.h"
#include "session_peer.h"

using namespace tiltaim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;
  quiet.clear();
  Runtime runtime;
  LoopbackNetwork wire;
  fuzz::SessionPeer desktop(wire, HandshakeRole::Responder);
  ListenSettings listen;
  listen.port = 0;
  if (!desktop.transport.listen(listen)) return 0;
  NetworkLayer phone(std::make_unique<LoopbackTransport>(wire), fuzz::layer_config());
  phone.attach(runtime);
  phone.set_network_address("127.0.0.1:" + std::to_string(desktop.transport.local_port()));
  if (!phone.start_client()) return 0;
  // Hello, reply, finish.
  for (int i = 0; i < 3; ++i) {
    phone.service(0);
    desktop.service();
  }
  desktop.send(test::welcome_message(1).bytes());
  const std::uint8_t state[8] = {3, 0, 0, 0, 0, 0, 0, 0};
  desktop.send(test::spawn_message(1, true, {state}).bytes());
  phone.service(0);
  // The fuzzer's messages must meet an accepted client.
  if (!phone.is_client_connected()) __builtin_trap();
  for (const auto& message : fuzz::split_messages(data, size)) desktop.send_fuzzed(message);
  phone.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  return 0;
}
