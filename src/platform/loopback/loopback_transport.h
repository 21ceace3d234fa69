#pragma once
// An in-process transport for tests, fuzzing and benchmarks of the networking layer: servers
// and clients made on one LoopbackNetwork talk through queues, in the same process.
// Supports: connect by port (the host text is ignored), connection limit, both deliveries,
// deliberate and abrupt disconnects; optional loss of unreliable packets.
// Does not support: waiting (service() only delivers what is queued, whatever its timeout),
// timeouts (a peer only goes away when it says so), real sockets.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/net/transport.h"

namespace tiltaim {

class LoopbackTransport;

// The "wire" the loopback transports of one test share. It must outlive them.
class LoopbackNetwork {
 private:
  friend class LoopbackTransport;
  std::map<std::uint16_t, LoopbackTransport*> listeners_;
  std::uint16_t next_port_ = 40000;
};

class LoopbackTransport final : public Transport {
 public:
  explicit LoopbackTransport(LoopbackNetwork& network) : network_(network) {}
  ~LoopbackTransport() override;
  LoopbackTransport(const LoopbackTransport&) = delete;
  LoopbackTransport& operator=(const LoopbackTransport&) = delete;

  VoidResult listen(const ListenSettings& settings) override;
  VoidResult connect(const ConnectSettings& settings) override;
  void close(double flush_timeout_s) override;
  bool is_open() const override { return open_; }

  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel = 0) override;
  void disconnect(PeerId peer) override;
  void reject(PeerId peer) override;

  int service(double timeout_s, TransportEvents& events) override;
  void flush() override {}

  std::uint16_t local_port() const override { return open_ && listening_ ? port_ : 0; }
  std::string peer_address(PeerId peer) const override;

  // Drops every unreliable packet this transport sends from now on (a total-loss link).
  void set_drop_unreliable(bool drop) { drop_unreliable_ = drop; }
  // Bytes handed to send() (and accepted) so far.
  std::uint64_t bytes_sent() const { return bytes_sent_; }

 private:
  struct Link {
    LoopbackTransport* remote = nullptr;
    PeerId remote_peer = 0;
    // Where the other end seems to come from: a client's bind address when it gave one (so
    // tests can play phones at several addresses), else "loopback".
    std::string host = "loopback";
  };
  struct Pending {
    enum class Kind { Connected, Disconnected, Received } kind;
    PeerId peer = 0;
    DisconnectCause cause = DisconnectCause::Closed;
    std::vector<std::uint8_t> bytes;
  };

  PeerId accept(LoopbackTransport& client, PeerId client_peer, std::string host);
  void cut(PeerId peer, DisconnectCause remote_cause);

  LoopbackNetwork& network_;
  bool open_ = false;
  bool listening_ = false;
  std::uint16_t port_ = 0;
  int max_peers_ = 0;
  bool drop_unreliable_ = false;
  std::uint64_t bytes_sent_ = 0;
  std::unordered_map<PeerId, Link> links_;
  std::deque<Pending> inbox_;
  PeerId next_peer_ = 1;
};

}  // namespace tiltaim
