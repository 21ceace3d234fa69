// libFuzzer target: what a phone can send to the desktop. A fresh server accepts one
// hand-driven connection that finishes its handshake (a trusted key) and gets its player object
// (the networked test component); then every message cut from the input goes to it, sealed with
// the session's key or plain as the input's first byte of each message says, and the server
// runs two frames. Then the connection ends without a goodbye (unless a fuzzed one came first),
// so the desktop keeps the phone's place, and a second connection with the same key takes it
// back and gets the same messages; two frames more. Nothing may crash or read out of bounds,
// whatever arrives.

#include <cstdint>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "session_peer.h"

using namespace tiltaim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;  // keep the log off stderr; also drops the captured lines each run
  quiet.clear();
  Runtime runtime;
  LoopbackNetwork wire;
  NetworkLayer server(std::make_unique<LoopbackTransport>(wire), fuzz::layer_config());
  server.attach(runtime);
  if (!server.start_server()) return 0;
  fuzz::SessionPeer phone(wire, HandshakeRole::Initiator);
  phone.connect_to(server);
  if (phone.peer) phone.send_plain(phone.sessions.hello(phone.peer).bytes());
  // Hello, reply, finish, welcome and spawn.
  for (int i = 0; i < 3; ++i) {
    server.service(0);
    phone.service();
  }
  // The fuzzer's messages must meet an accepted connection, not one still in its handshake.
  if (!server.connection_slots()[0]) __builtin_trap();
  const auto messages = fuzz::split_messages(data, size);
  for (const auto& message : messages) phone.send_fuzzed(message);
  server.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);

  if (phone.peer) phone.transport.disconnect(phone.peer);
  server.service(0);
  fuzz::SessionPeer back(wire, HandshakeRole::Initiator);
  back.sessions.identity = phone.sessions.identity;
  back.connect_to(server);
  if (back.peer) back.send_plain(back.sessions.hello(back.peer).bytes());
  for (int i = 0; i < 3; ++i) {
    server.service(0);
    back.service();
  }
  for (const auto& message : messages) back.send_fuzzed(message);
  server.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  return 0;
}
