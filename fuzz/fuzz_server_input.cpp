// libFuzzer target: what a phone can send to the desktop. A fresh server accepts one hand-driven
// connection (hello, player object with the networked test component), then every message cut
// from the input goes to it, and the server runs two frames. Nothing may crash or read out of
// bounds, whatever arrives.

#include <cstdint>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "loopback_peer.h"
#include "network/wire_messages.h"

using namespace tiltaim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;  // keep the log off stderr; also drops the captured lines each run
  quiet.clear();
  Runtime runtime;
  LoopbackNetwork wire;
  NetworkLayer server(std::make_unique<LoopbackTransport>(wire), fuzz::layer_config());
  server.attach(runtime);
  if (!server.start_server()) return 0;
  fuzz::LoopbackPeer phone(wire);
  ConnectSettings settings;
  settings.port = server.server_port();
  (void)phone.transport.connect(settings);
  phone.service();
  server.service(0);
  phone.send(test::hello_message().bytes());
  server.service(0);
  for (const auto& message : fuzz::split_messages(data, size)) phone.send(message);
  server.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  return 0;
}
