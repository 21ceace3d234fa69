#pragma once
// The page's transport: one WebSocket (subprotocol "tiltaim") to the desktop that served the
// page, wss:// on an https page; one protocol message per binary WebSocket message, both ways.
// Supports: the client side of core/net/transport.h: connect (to the page's own host, whatever
// host the caller names: a page may open a socket only where the browser lets it, and the
// desktop that served it is the one it found), send, disconnect, the connection attempt's
// timeout, a lost socket. Both deliveries are TCP's: in order and reliable, so a lost segment
// holds back the positions behind it until it is sent again.
// Does not: listen (a page cannot), several channels on the wire (the channel number is not
// sent: the protocol's messages carry their own kind), peer timeouts (the browser's TCP keeps
// the connection; the protocol's own heartbeat finds a desktop that went silent).

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/transport.h"

namespace tiltaim {

class WebSocketTransport final : public Transport {
 public:
  WebSocketTransport() = default;
  ~WebSocketTransport() override;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override { return state_ != State::Closed; }
  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override;
  int service(double timeout_s, TransportEvents& events) override;
  void flush() override {}
  double wake_within_s() const override;
  std::uint16_t local_port() const override { return 0; }
  std::string peer_address(PeerId peer) const override;

 private:
  enum class State { Closed, Connecting, Open, Closing };
  State state_ = State::Closed;
  PeerId peer_ = 0;
  PeerId next_peer_ = 1;
  std::string address_;
  double connect_deadline_s_ = 0;
  bool report_closed_ = false;  // disconnect() asked: on_disconnected(Closed) at next service
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tiltaim
