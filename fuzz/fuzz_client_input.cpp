// libFuzzer target: what a desktop can send to a phone. A hand-driven server welcomes a fresh
// client and spawns its local player (the networked test component), then every message cut
// from the input goes to the client, which runs two frames.

#include <cstdint>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "loopback_peer.h"
#include "network/wire_messages.h"

using namespace tiltaim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;
  quiet.clear();
  Runtime runtime;
  LoopbackNetwork wire;
  fuzz::LoopbackPeer desktop(wire);
  ListenSettings listen;
  listen.port = 0;
  if (!desktop.transport.listen(listen)) return 0;
  NetworkLayer phone(std::make_unique<LoopbackTransport>(wire), fuzz::layer_config());
  phone.attach(runtime);
  phone.set_network_address("127.0.0.1:" + std::to_string(desktop.transport.local_port()));
  if (!phone.start_client()) return 0;
  phone.service(0);
  desktop.service();
  desktop.send(test::welcome_message(1).bytes());
  const std::uint8_t state[8] = {3, 0, 0, 0, 0, 0, 0, 0};
  desktop.send(test::spawn_message(1, true, {state}).bytes());
  phone.service(0);
  for (const auto& message : fuzz::split_messages(data, size)) desktop.send(message);
  phone.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  return 0;
}
