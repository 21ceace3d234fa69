#pragma once
// The networking layer's transport for phones in a browser: WebSockets over TLS (wss://), and
// the page itself over HTTPS from the same port, through libwebsockets on an event loop that
// the frame loop waits on with its other sources, with no thread (see LwsEventLoop: on Linux a
// libuv loop's one descriptor, on Windows each of the library's sockets).
// One protocol message is one binary WebSocket message, in both directions.
// Supports: an IPv4 server with a connection limit; the page's files from one folder; every
// message delivered in order (TCP), whatever Delivery asks (a position waits behind a lost
// segment: that is TCP's price); peers that stop answering noticed by WebSocket pings within
// the layer's peer timeouts; a deliberate stop that sends what was queued first (bounded).
// Does not support: the client side (browsers are the clients; tests use their own), IPv6,
// HTTP/2, messages over max_message_bytes (the connection is closed), text messages.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/net/transport.h"
#include "platform/websocket/outgoing_messages.h"
#include "platform/websocket/transport_event_queue.h"
#include "platform/websocket/web_certificate.h"

struct lws;
struct lws_context;
struct lws_vhost;

namespace tiltaim {

struct WebSocketServerConfig {
  WebCertificate certificate;
  // The page's files, served at "/" (index.html for the folder); empty: only the WebSocket,
  // and every page request answers 404.
  std::string web_root;
  // The WebSocket subprotocol a page must ask for; a connection without it is refused.
  std::string subprotocol = "tiltaim";
  std::size_t max_message_bytes = 64 * 1024;
  // GET /announcement answers these bytes, asked for at each request: the desktop's LAN
  // announcement, for a page that cannot hear broadcasts. Not set: 404.
  std::function<std::vector<std::uint8_t>()> announcement;
};

class WebSocketServerTransport final : public Transport {
 public:
  explicit WebSocketServerTransport(WebSocketServerConfig config);
  ~WebSocketServerTransport() override;
  WebSocketServerTransport(const WebSocketServerTransport&) = delete;
  WebSocketServerTransport& operator=(const WebSocketServerTransport&) = delete;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override { return context_ != nullptr; }

  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override;

  int service(double timeout_s, TransportEvents& events) override;
  void flush() override;
  int wait_descriptor() const override;
  void wait_sockets(std::vector<WaitSocket>& sockets) const override;
  double wake_within_s() const override;

  std::uint16_t local_port() const override { return port_; }
  std::string peer_address(PeerId peer) const override;

  // For libwebsockets' callback only.
  int on_callback(lws* wsi, int reason, void* user, void* in, std::size_t len);
  int on_http(lws* wsi, int reason, void* user, void* in, std::size_t len);
  bool on_socket_change(int reason, const void* in);

 private:
  struct Peer {
    lws* wsi = nullptr;
    std::string address;  // "ip:port"
    OutgoingMessages outgoing;
    std::vector<std::uint8_t> incoming;  // a message arriving in fragments
    bool closing = false;                // disconnect(): close once `outgoing` is sent
    bool silent = false;                 // reject() or close(): no event when it goes
    bool peer_closed = false;            // the other side sent a close frame
  };
  struct Loop;

  void run_once();
  bool anything_queued() const;

  WebSocketServerConfig config_;
  std::unique_ptr<Loop> loop_;
  lws_context* context_ = nullptr;
  lws_vhost* vhost_ = nullptr;
  std::uint16_t port_ = 0;
  int max_peers_ = 16;
  PeerId next_peer_ = 1;
  std::unordered_map<PeerId, Peer> peers_;
  // Answers to dynamic page requests, written once the connection can take them.
  std::unordered_map<lws*, std::vector<std::uint8_t>> http_answers_;
  TransportEventQueue queue_;
};

}  // namespace tiltaim
