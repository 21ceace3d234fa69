#pragma once
// A phone's transport to a desktop's web listener (wss://), for native programs: the tests and
// the tools that play a browser phone without a browser. The page itself speaks through the
// browser's WebSocket instead.
// Supports: one IPv4 server; the certificate pinned by its SHA-256 (the desktop's certificate
// is its own, so no authority vouches for it: only the pinned one is accepted, or any when no
// pin is given, which only tests on loopback should do); every message delivered in order.
// Does not support: listening, proxies, IPv6, messages over max_message_bytes, Windows (where
// libwebsockets 4.1 learns that a connection is made only in its own wait, not through the
// external-poll service the listener runs on there; the desktop's side needs no client).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/net/transport.h"
#include "platform/websocket/outgoing_messages.h"
#include "platform/websocket/transport_event_queue.h"

struct lws;

namespace tiltaim {

class LwsEventLoop;

struct WebSocketClientConfig {
  std::string certificate_sha256;  // 64 hexadecimal digits; empty: accept any certificate
  std::string subprotocol = "tiltaim";
  std::string path = "/";
  std::size_t max_message_bytes = 64 * 1024;
};

class WebSocketClientTransport final : public Transport {
 public:
  explicit WebSocketClientTransport(WebSocketClientConfig config = {});
  ~WebSocketClientTransport() override;
  WebSocketClientTransport(const WebSocketClientTransport&) = delete;
  WebSocketClientTransport& operator=(const WebSocketClientTransport&) = delete;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override;

  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override { disconnect(peer); }

  int service(double timeout_s, TransportEvents& events) override;
  void flush() override;
  int wait_descriptor() const override;
  double wake_within_s() const override;

  std::uint16_t local_port() const override { return 0; }
  std::string peer_address(PeerId peer) const override;

  // For libwebsockets' callback only.
  int on_callback(lws* wsi, int reason, void* in, std::size_t len);

 private:
  // The server is always peer 1.
  static constexpr PeerId kServer = 1;
  void report_disconnect(DisconnectCause cause);

  WebSocketClientConfig config_;
  struct Held;
  std::unique_ptr<Held> held_;
  lws* wsi_ = nullptr;
  bool connected_ = false;
  bool closing_ = false;
  bool server_closed_ = false;
  std::string address_;
  OutgoingMessages outgoing_;
  std::vector<std::uint8_t> incoming_;
  TransportEventQueue queue_;
};

}  // namespace tiltaim
