#pragma once
// Pieces shared by the pointer-road benchmarks: the program's player template, a monotonic
// clock, a transport that notes when packets arrive and leave, an injector that notes when it
// is called, and percentiles.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "connection/network_player_register.h"
#include "core/game_object.h"
#include "core/mouse_injector.h"
#include "core/net/transport.h"
#include "link/client_cursor.h"

namespace tiltaim::bench {

// Monotonic seconds; the same clock in every process of the machine.
inline double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void build_player(GameObject& player) {
  player.add_component<NetworkPlayerRegister>();
  player.add_component<ClientCursor>();
}

// Forwards to another transport, noting when the last packet was handed to the layer and when
// the last flush began (the moment queued packets go out).
class TimedTransport final : public Transport {
 public:
  explicit TimedTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}

  double last_arrival_s = 0.0;
  double last_flush_s = 0.0;
  std::uint64_t packets_received = 0;

  std::string listen(const ListenSettings& s) override { return inner_->listen(s); }
  std::string connect(const ConnectSettings& s) override { return inner_->connect(s); }
  void close(double flush_timeout_s) override { inner_->close(flush_timeout_s); }
  bool is_open() const override { return inner_->is_open(); }
  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel) override {
    return inner_->send(peer, bytes, delivery, channel);
  }
  void disconnect(PeerId peer) override { inner_->disconnect(peer); }
  int service(double timeout_s, TransportEvents& events) override {
    Noting noting(*this, events);
    return inner_->service(timeout_s, noting);
  }
  void flush() override {
    last_flush_s = now_s();
    inner_->flush();
  }
  std::uint16_t local_port() const override { return inner_->local_port(); }
  std::string peer_address(PeerId peer) const override { return inner_->peer_address(peer); }

 private:
  class Noting final : public TransportEvents {
   public:
    Noting(TimedTransport& owner, TransportEvents& inner) : owner_(owner), inner_(inner) {}
    void on_connected(PeerId peer) override { inner_.on_connected(peer); }
    void on_disconnected(PeerId peer, DisconnectCause cause) override {
      inner_.on_disconnected(peer, cause);
    }
    void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
      owner_.last_arrival_s = now_s();
      ++owner_.packets_received;
      inner_.on_received(peer, bytes);
    }

   private:
    TimedTransport& owner_;
    TransportEvents& inner_;
  };

  std::unique_ptr<Transport> inner_;
};

// Notes every cursor move: when, where, and when the packet that preceded it arrived.
class TimedInjector final : public MouseInjector {
 public:
  struct Move {
    double at_s;
    double after_arrival_s;  // arrival of the latest packet before this move
    int x;
  };
  explicit TimedInjector(const TimedTransport* transport) : transport_(transport) {}
  std::vector<Move> moves;

  void set_cursor_pos(int x, int) override {
    moves.push_back({now_s(), transport_ ? transport_->last_arrival_s : 0.0, x});
  }
  void mouse_event(int, int, int, int, int) override {}

 private:
  const TimedTransport* transport_;
};

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
  size_t count = 0;
};
// Of a list of seconds, in microseconds.
inline Percentiles percentiles_us(std::vector<double> seconds) {
  Percentiles p;
  p.count = seconds.size();
  if (seconds.empty()) return p;
  std::sort(seconds.begin(), seconds.end());
  p.p50 = seconds[seconds.size() / 2] * 1e6;
  p.p99 = seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)] * 1e6;
  p.max = seconds.back() * 1e6;
  return p;
}

}  // namespace tiltaim::bench
