#pragma once
// Pieces shared by the pointer-road benchmarks: the program's player template and the
// networking settings of both ends, the phone's services, a scripted head-tracking service,
// memory shared with a forked process, a monotonic clock, a transport that notes when packets
// arrive and leave, an injector that notes when it is called, counts in a window of time, and
// percentiles.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>

#include "connection/network_player_register.h"
#include "core/game_object.h"
#include "core/head_tracking.h"
#include "core/mouse_injector.h"
#include "core/net/network.h"
#include "core/net/transport.h"
#include "core/platform.h"
#include "link/client_cursor.h"
#include "support/test_security.h"

namespace tiltaim::bench {

// Monotonic seconds; the same clock in every process of the machine.
inline double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void build_player(GameObject& player) {
  player.add_component<NetworkPlayerRegister>();
  player.add_component<ClientCursor>();
}

// Either end's networking settings: the server listens on 127.0.0.1 at a free port, the client
// is given the port in its address; the program's player object; no scene changes.
inline NetworkConfig loopback_config() {
  NetworkConfig c;
  c.bind_address = "127.0.0.1";
  c.port = 0;
  c.player_template = build_player;
  c.connected_scene.clear();
  c.offline_scene.clear();
  return test::with_test_security(c);
}

// The services a benchmark's phone runs on.
inline Platform phone_services(Preferences& prefs, HeadTracking& tracking, NetworkLayer& layer) {
  Platform services;
  services.prefs = &prefs;
  services.head_tracking = &tracking;
  services.network = &layer;
  return services;
}

// A phone held like a remote, screen up, turned `yaw_deg` degrees to the right.
inline Quat held_at_yaw(float yaw_deg) {
  return Quat::angle_axis(yaw_deg, {0, 1, 0}) * kQuarterTurnAboutX;
}

// A head-tracking service with one device whose orientation the benchmark scripts: subclasses
// give the rotation and what a poll changes.
class ScriptedTracking : public HeadTracking {
 public:
  explicit ScriptedTracking(std::string device) : device_(std::move(device)) {}

  std::vector<std::string> supported_devices() const override { return {"None", device_}; }
  bool load_device(std::string_view) override { return true; }
  std::string loaded_device() const override { return device_; }
  void set_stereo_display(StereoDisplay) override {}
  StereoDisplay stereo_display() const override { return StereoDisplay::Off; }

 private:
  std::string device_;
};

// A T in memory that processes forked after its creation share with this one; unmapped when it
// goes (a forked child that ends with _exit leaves the mapping to its parent).
template <class T>
class SharedMapping {
 public:
  SharedMapping() {
    void* memory =
        mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) value_ = new (memory) T();
  }
  ~SharedMapping() {
    if (value_) munmap(value_, sizeof(T));
  }
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  // Null when the memory could not be mapped.
  T* get() const { return value_; }

 private:
  T* value_ = nullptr;
};

// Forwards to another transport, noting when the last packet was handed to the layer and when
// the last flush began (the moment queued packets go out); with `note_every_arrival`, also the
// time of every packet handed to the layer.
class TimedTransport final : public Transport {
 public:
  explicit TimedTransport(std::unique_ptr<Transport> inner, bool note_every_arrival = false)
      : inner_(std::move(inner)), note_every_arrival_(note_every_arrival) {}

  double last_arrival_s = 0.0;
  double last_flush_s = 0.0;
  std::uint64_t packets_received = 0;
  std::vector<double> arrivals_s;  // empty unless every arrival is noted

  VoidResult listen(const ListenSettings& s) override { return inner_->listen(s); }
  VoidResult connect(const ConnectSettings& s) override { return inner_->connect(s); }
  void close(double flush_timeout_s) override { inner_->close(flush_timeout_s); }
  bool is_open() const override { return inner_->is_open(); }
  bool send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
            std::uint8_t channel) override {
    return inner_->send(peer, bytes, delivery, channel);
  }
  void disconnect(PeerId peer) override { inner_->disconnect(peer); }
  void reject(PeerId peer) override { inner_->reject(peer); }
  int service(double timeout_s, TransportEvents& events) override {
    Noting noting(*this, events);
    return inner_->service(timeout_s, noting);
  }
  void flush() override {
    last_flush_s = now_s();
    inner_->flush();
  }
  int wait_descriptor() const override { return inner_->wait_descriptor(); }
  double wake_within_s() const override { return inner_->wake_within_s(); }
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
      if (owner_.note_every_arrival_) owner_.arrivals_s.push_back(owner_.last_arrival_s);
      inner_.on_received(peer, bytes);
    }

   private:
    TimedTransport& owner_;
    TransportEvents& inner_;
  };

  std::unique_ptr<Transport> inner_;
  bool note_every_arrival_;
};

// Notes every cursor move: when it returned, where, and when the packet that preceded it
// arrived; with an `inner` injector (XTEST), the move is made there first.
class TimedInjector final : public MouseInjector {
 public:
  struct Move {
    double at_s;
    double after_arrival_s;  // arrival of the latest packet before this move
    int x;
  };
  explicit TimedInjector(const TimedTransport* transport, MouseInjector* inner = nullptr)
      : transport_(transport), inner_(inner) {}
  std::vector<Move> moves;

  VoidResult move_to(int x_px, int y_px) override {
    if (inner_) (void)inner_->move_to(x_px, y_px);
    moves.push_back({now_s(), transport_ ? transport_->last_arrival_s : 0.0, x_px});
    return {};
  }
  VoidResult set_button(MouseButton, ButtonState) override { return {}; }

 private:
  const TimedTransport* transport_;
  MouseInjector* inner_;
};

// How many of `times_s` fall in [from_s, to_s).
inline long count_within(const std::vector<double>& times_s, double from_s, double to_s) {
  return static_cast<long>(std::count_if(times_s.begin(), times_s.end(),
                                         [&](double t) { return t >= from_s && t < to_s; }));
}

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
