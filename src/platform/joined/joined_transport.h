#pragma once
// Two transports as one, for a desktop that takes phones over both: the game port (ENet) and
// the web listener's WebSockets. The networking layer above sees one transport with one peer
// table, so a phone from either is the same kind of player under the same caps and deadlines.
// Supports: serving only (a phone is a client of one transport); the second transport's own
// port and address; a second transport that cannot listen (its port taken) leaves the first
// serving alone, with a warning that says what to do; the frame loop's wait on both: one
// descriptor on Linux (an epoll set of both), both transports' sockets on Windows.
// Does not support: connect(), more than two transports.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/net/transport.h"

namespace tiltaim {

struct SecondListen {
  std::uint16_t port = 7778;
  // What a person reads when the second transport cannot listen ("phones in a browser").
  std::string what = "the second listener";
  std::string option = "--web-port";
};

class JoinedTransport final : public Transport {
 public:
  JoinedTransport(std::unique_ptr<Transport> first, std::unique_ptr<Transport> second,
                  SecondListen second_listen);
  ~JoinedTransport() override;
  JoinedTransport(const JoinedTransport&) = delete;
  JoinedTransport& operator=(const JoinedTransport&) = delete;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override { return first_->is_open(); }

  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override;

  int service(double timeout_s, TransportEvents& events) override;
  void flush() override;
  int wait_descriptor() const override;  // -1 on Windows
  void wait_sockets(std::vector<WaitSocket>& sockets) const override;
  double wake_within_s() const override;

  std::uint16_t local_port() const override { return first_->local_port(); }
  // The second transport's bound port while it listens, else 0.
  std::uint16_t second_port() const { return second_->is_open() ? second_->local_port() : 0; }
  std::string peer_address(PeerId peer) const override;

  // The second transport's peers carry this bit in the ids the layer sees.
  static constexpr PeerId kSecondBit = 0x80000000u;

 private:
  Transport& owner(PeerId peer) const;
  static PeerId inner(PeerId peer) { return peer & ~kSecondBit; }
  int service_both(TransportEvents& events);
  void watch(int descriptor);

  std::unique_ptr<Transport> first_;
  std::unique_ptr<Transport> second_;
  SecondListen second_listen_;
  int epoll_ = -1;  // Linux
};

}  // namespace tiltaim
