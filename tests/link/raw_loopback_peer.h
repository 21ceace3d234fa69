#pragma once
// A hand-driven endpoint on the in-process loopback transport that speaks the wire protocol
// itself: the other side of a cursor test (a phone for the desktop's tests, a desktop for the
// phone's). Its sessions (support/wire_sessions.h) do the handshake and the sealing, so it
// records what arrives opened and decodes it on request.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/messages.h"
#include "core/net/remote_calls.h"
#include "core/net/transport.h"
#include "core/net/writer.h"
#include "platform/loopback/loopback_transport.h"
#include "support/wire_sessions.h"

namespace tiltaim::test {

// A command or remote call as it travelled.
struct SeenCall {
  NetId net_id = 0;
  std::uint8_t component = 0;
  std::uint16_t call = 0;
  std::vector<std::uint8_t> args;

  bool is(std::string_view name) const { return call == remote_call_id(name); }
  float f32(size_t index) const { return arg_reader(index * 4).read_f32(); }
  std::int32_t i32(size_t index) const { return arg_reader(index * 4).read_i32(); }

 private:
  Reader arg_reader(size_t offset) const {
    Reader r(args);
    r.read_bytes(offset);
    return r;
  }
};

class RawLoopbackPeer final : public TransportEvents {
 public:
  // `name`: what it calls itself in its handshake.
  RawLoopbackPeer(LoopbackNetwork& wire, HandshakeRole role, std::string name = "raw test peer")
      : transport(wire), sessions(role, std::move(name)) {}

  LoopbackTransport transport;
  WireSessions sessions;
  std::vector<PeerId> connected;
  std::vector<PeerId> disconnected;
  std::vector<std::vector<std::uint8_t>> received;  // every message, in arrival order

  void on_connected(PeerId peer) override { connected.push_back(peer); }
  void on_disconnected(PeerId peer, DisconnectCause) override { disconnected.push_back(peer); }
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    std::vector<Writer> replies;
    if (auto plain = sessions.receive(peer, bytes, replies)) received.push_back(std::move(*plain));
    for (const Writer& reply : replies) transport.send(peer, reply.bytes(), Delivery::Reliable);
  }

  void service() { transport.service(0.0, *this); }
  // Sealed once the peer's handshake ended.
  void send(PeerId peer, const Writer& message, Delivery delivery = Delivery::Reliable) {
    transport.send(peer, sessions.outgoing(peer, message.bytes()), delivery);
  }
  void send_plain(PeerId peer, const Writer& message) {
    transport.send(peer, message.bytes(), Delivery::Reliable);
  }

  // The calls of one kind received so far, in order.
  std::vector<SeenCall> calls(MessageType type) const {
    std::vector<SeenCall> out;
    for (const auto& bytes : received) {
      const DecodedMessage d = decode_message(bytes);
      const CallMessage* m =
          type == MessageType::Command
              ? static_cast<const CallMessage*>(std::get_if<CommandMessage>(&d.message))
              : std::get_if<RpcMessage>(&d.message);
      if (m) out.push_back({m->net_id, m->component, m->call, {m->args.begin(), m->args.end()}});
    }
    return out;
  }
  int count_calls(MessageType type, std::string_view name) const {
    int n = 0;
    for (const SeenCall& c : calls(type)) n += c.is(name) ? 1 : 0;
    return n;
  }

  // Calls `visit(message)` for every received message of type M.
  template <class M, class F>
  void each(F&& visit) const {
    for (const auto& bytes : received) {
      const DecodedMessage d = decode_message(bytes);
      if (const M* m = std::get_if<M>(&d.message)) visit(*m);
    }
  }
};

template <class... A>
Writer call_message(MessageType type, NetId net_id, std::uint8_t component, std::string_view name,
                    const A&... args) {
  Writer w;
  begin_call(w, type, net_id, component, remote_call_id(name));
  (ArgCode<std::decay_t<A>>::write(w, args), ...);
  return w;
}

}  // namespace tiltaim::test
