// The desktop's frame rate and its pointer delay for every pair of frame rates: a phone process
// (its real frame loop, aim conversion and cursor link, ENet) streams a slow turn to a desktop
// process (its real frame loop, networking layer and cursor selector) on 127.0.0.1. For each
// desktop rate x phone rate it prints
//   desktop fps        the desktop's measured frame rate while the phone streams;
//   arrival p50/p99    every position's arrival at the desktop's networking layer until the first
//                      cursor move that shows it or a newer one (applied or superseded);
//   late > 1 ms        how many positions took longer than 1 ms that way;
//   send p50/p99       the phone's flush of a position until the desktop's move to its pixel.
// Beside it the floor: one UDP datagram to a process waiting in poll() on loopback, and one
// injection call there. With TILTAIM_BENCH_DISPLAY set to an X display (an Xvfb), both the
// desktop and the floor inject through XTEST; otherwise through a call that only notes the time.
// Options: --desktop N and --phone N run one pair; --seconds S streams S seconds (default 2).
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/personal_network_manager.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/inject/xtest_injector.h"
#include "platform/prefs/memory_preferences.h"
#include "pointer_bench_support.h"

namespace tiltaim::bench {
namespace {

constexpr int kMaxSent = 8192;
constexpr float kWidth_px = 1920.0f;

struct Shared {
  std::atomic<int> port{0};
  std::atomic<int> phone_done{0};
  std::atomic<int> sent_count{0};
  double stream_from_s = 0.0;  // the phone's first calibrated frame
  double stream_to_s = 0.0;
  double sent_s[kMaxSent];  // the flush of each position
  float sent_x[kMaxSent];
};

// A turn of 20 degrees a second to the right: a new pixel in every frame at every rate.
class RampTracking final : public ScriptedTracking {
 public:
  RampTracking() : ScriptedTracking("ramp") {}
  Quat centre_eye_rotation() const override { return held_at_yaw(yaw_); }
  void poll() override { yaw_ = -20.0f + 20.0f * static_cast<float>(now_s() - start_s_); }

 private:
  double start_s_ = now_s();
  float yaw_ = 0.0f;
};

[[noreturn]] void run_phone(Shared& shared, int fps, double seconds) {
  LogCapture quiet;
  PersonalNetworkManager::ServerDesign = false;
  MemoryPreferences prefs;
  RampTracking tracking;
  auto owned = std::make_unique<TimedTransport>(std::make_unique<EnetTransport>());
  TimedTransport* transport = owned.get();
  NetworkLayer layer(std::move(owned), loopback_config());
  ScopedPlatform scoped(phone_services(prefs, tracking, layer));
  {
    Runtime runtime;
    layer.attach(runtime);
    runtime.create_object("Aim").add_component<GyroToMouseConvertor>();
    while (!shared.port.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    layer.set_network_address("127.0.0.1:" + std::to_string(shared.port.load()));
    (void)layer.start_client();
    bool calibrated = false;
    runtime.add_pre_frame_hook([&] { tracking.poll(); });
    runtime.add_post_update_hook([&] {
      ClientCursor* cursor = ClientCursor::InstanceLocal();
      if (!cursor) return;
      if (!calibrated) {
        GyroToMouseConvertor::ScreenCenter = GyroToMouseConvertor::RemoveRoll(held_at_yaw(0.0f));
        cursor->GyroCalibrated = true;
        calibrated = true;
        shared.stream_from_s = now_s() + 0.5;  // half a second to settle
        shared.stream_to_s = shared.stream_from_s + seconds;
        return;
      }
      // This frame's packet was flushed just before, by the layer's own post-update step.
      const int n = shared.sent_count.load();
      if (n < kMaxSent) {
        shared.sent_s[n] = transport->last_flush_s;
        shared.sent_x[n] = cursor->_currentMousePosPercentX;
        shared.sent_count.store(n + 1);
      }
      if (now_s() > shared.stream_to_s + 0.1) runtime.request_quit();
    });
    FrameLoopConfig config;
    config.fps = fps;
    config.run_for_s = seconds + 10.0;
    FrameLoop loop(runtime, config, [&](double t) { layer.service(t); });
    loop.run();
    layer.stop_client();
  }
  shared.phone_done.store(1);
  _exit(0);
}

// The injector the desktop moves: XTEST when a display is given, always noting each move.
class NotingInjector final : public MouseInjector {
 public:
  struct Move {
    double at_s;
    int x;
  };
  explicit NotingInjector(MouseInjector* inner) : inner_(inner) {}
  std::vector<Move> moves;
  VoidResult move_to(int x_px, int y_px) override {
    if (inner_) (void)inner_->move_to(x_px, y_px);
    moves.push_back({now_s(), x_px});
    return {};
  }
  VoidResult set_button(MouseButton, ButtonState) override { return {}; }

 private:
  MouseInjector* inner_;
};

// A transport that notes the time of every packet it hands to the layer.
class ArrivalTransport final : public Transport {
 public:
  explicit ArrivalTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
  std::vector<double> arrivals_s;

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
  void flush() override { inner_->flush(); }
  std::uint16_t local_port() const override { return inner_->local_port(); }
  std::string peer_address(PeerId peer) const override { return inner_->peer_address(peer); }

 private:
  class Noting final : public TransportEvents {
   public:
    Noting(ArrivalTransport& owner, TransportEvents& inner) : owner_(owner), inner_(inner) {}
    void on_connected(PeerId peer) override { inner_.on_connected(peer); }
    void on_disconnected(PeerId peer, DisconnectCause cause) override {
      inner_.on_disconnected(peer, cause);
    }
    void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
      owner_.arrivals_s.push_back(now_s());
      inner_.on_received(peer, bytes);
    }

   private:
    ArrivalTransport& owner_;
    TransportEvents& inner_;
  };
  std::unique_ptr<Transport> inner_;
};

struct Row {
  double fps = 0;
  Percentiles arrival, send;
  size_t late = 0, positions = 0;
};

Row run_pair(int desktop_fps, int phone_fps, double seconds, MouseInjector* x_injector) {
  SharedMapping<Shared> mapping;
  Shared& shared = *mapping.get();
  const pid_t phone = fork();
  if (phone == 0) run_phone(shared, phone_fps, seconds);

  LogCapture quiet;
  PersonalNetworkManager::ServerDesign = true;
  HeadlessDisplay display({1920, 1080});
  auto owned = std::make_unique<ArrivalTransport>(std::make_unique<EnetTransport>());
  ArrivalTransport* transport = owned.get();
  NotingInjector injector(x_injector);
  NetworkLayer layer(std::move(owned), loopback_config());
  Platform services;
  services.display = &display;
  services.injector = &injector;
  services.network = &layer;
  ScopedPlatform scoped(services);
  std::vector<double> frame_starts_s;
  {
    Runtime runtime;
    layer.attach(runtime);
    GameObject& o = runtime.create_object("ServerCursor");
    auto& command = o.add_component<ServerCursorCommand>();
    o.add_component<ServerCursorSelect>()._serverCursorCommand = Ref(&command);
    (void)layer.start_server();
    shared.port.store(layer.server_port());
    runtime.add_pre_frame_hook([&] {
      frame_starts_s.push_back(now_s());
      if (shared.phone_done.load()) runtime.request_quit();
    });
    FrameLoopConfig config;
    config.fps = desktop_fps;
    config.run_for_s = seconds + 15.0;
    FrameLoop loop(runtime, config, [&](double t) { layer.service(t); });
    loop.run();
  }
  int status = 0;
  waitpid(phone, &status, 0);

  const double from = shared.stream_from_s, to = shared.stream_to_s;
  Row row;
  long frames = 0;
  for (double t : frame_starts_s) frames += (t >= from && t < to) ? 1 : 0;
  row.fps = frames / (to - from);
  // Every arrival in the window until the first move at or after it (moves happen only after an
  // arrival or in a frame, and a move after a later arrival shows that newer position).
  std::vector<double> arrival;
  size_t m = 0;
  for (double a : transport->arrivals_s) {
    if (a < from || a >= to) continue;
    while (m < injector.moves.size() && injector.moves[m].at_s < a) ++m;
    if (m == injector.moves.size()) break;
    arrival.push_back(injector.moves[m].at_s - a);
    row.late += injector.moves[m].at_s - a > 0.001 ? 1 : 0;
  }
  row.positions = arrival.size();
  row.arrival = percentiles_us(arrival);
  // Send to pointer: each position's flush until the first move to its pixel.
  std::vector<double> send;
  m = 0;
  for (int i = 0; i < shared.sent_count.load(); ++i) {
    if (shared.sent_s[i] < from || shared.sent_s[i] >= to) continue;
    const auto pixel = ServerCursorSelect::FractionToPixel(kWidth_px, shared.sent_x[i]);
    while (m < injector.moves.size() && injector.moves[m].at_s < shared.sent_s[i]) ++m;
    size_t j = m;
    while (j < injector.moves.size() && injector.moves[j].x != *pixel &&
           injector.moves[j].at_s < shared.sent_s[i] + 0.1)
      ++j;
    if (j < injector.moves.size() && injector.moves[j].x == *pixel)
      send.push_back(injector.moves[j].at_s - shared.sent_s[i]);
  }
  row.send = percentiles_us(send);
  return row;
}

// One datagram to a process waiting in poll(), and one injection call there.
Percentiles floor_latency(const char* x_display) {
  constexpr int kDatagrams = 1000;
  struct FloorShared {
    std::atomic<int> port{0};
    std::atomic<int> received{0};
    double latency_s[kDatagrams];
  };
  SharedMapping<FloorShared> mapping;
  FloorShared& shared = *mapping.get();
  const pid_t receiver = fork();
  if (receiver == 0) {
    std::unique_ptr<XTestInjector> x;
    if (x_display)
      if (auto opened = XTestInjector::open(x_display)) x = std::move(*opened);
    NotingInjector injector(x.get());
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    shared.port.store(ntohs(a.sin_port));
    for (int i = 0; i < kDatagrams; ++i) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 2000);
      double sent_s = 0;
      char buffer[64];
      if (recv(fd, buffer, sizeof buffer, 0) >= static_cast<ssize_t>(sizeof sent_s))
        std::memcpy(&sent_s, buffer, sizeof sent_s);
      (void)injector.move_to(960 + i % 2, 540);
      shared.latency_s[i] = injector.moves.back().at_s - sent_s;
      shared.received.store(i + 1);
    }
    _exit(0);
  }
  while (!shared.port.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(shared.port.load()));
  char datagram[24] = {};  // about an ENet packet carrying one position
  for (int i = 0; i < kDatagrams; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(2000));
    const double sent_s = now_s();
    std::memcpy(datagram, &sent_s, sizeof sent_s);
    sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  int status = 0;
  waitpid(receiver, &status, 0);
  close(fd);
  return percentiles_us(std::vector<double>(shared.latency_s, shared.latency_s + shared.received));
}

}  // namespace
}  // namespace tiltaim::bench

int main(int argc, char** argv) {
  using namespace tiltaim;
  using namespace tiltaim::bench;
  std::vector<int> desktop_rates = {30, 60, 144, 240};
  std::vector<int> phone_rates = {30, 50, 60, 90, 120, 144, 250};
  double seconds = 2.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--desktop")) desktop_rates = {std::atoi(argv[i + 1])};
    if (!std::strcmp(argv[i], "--phone")) phone_rates = {std::atoi(argv[i + 1])};
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
  }
  const char* x_display = std::getenv("TILTAIM_BENCH_DISPLAY");
  std::unique_ptr<XTestInjector> x;
  if (x_display) {
    auto opened = XTestInjector::open(x_display);
    if (!opened) {
      std::fprintf(stderr, "%s\n", opened.message().c_str());
      return 1;
    }
    x = std::move(*opened);
  }
  const Percentiles floor = floor_latency(x_display);
  std::printf(
      "Injection through %s. Floor (one loopback datagram + one move): p50 %.1f us, p99 "
      "%.1f us\n\n",
      x ? "XTEST" : "a noting call", floor.p50, floor.p99);
  std::printf("%8s %6s %9s %9s %9s %7s %9s %9s %10s\n", "desktop", "phone", "measured", "arrival",
              "arrival", "late", "send", "send", "send p50");
  std::printf("%8s %6s %9s %9s %9s %7s %9s %9s %10s\n", "fps", "fps", "fps", "p50 us", "p99 us",
              ">1 ms", "p50 us", "p99 us", "- floor us");
  for (int d : desktop_rates) {
    for (int p : phone_rates) {
      const Row r = run_pair(d, p, seconds, x.get());
      std::printf("%8d %6d %9.2f %9.1f %9.1f %3zu/%-4zu %8.1f %9.1f %10.1f\n", d, p, r.fps,
                  r.arrival.p50, r.arrival.p99, r.late, r.positions, r.send.p50, r.send.p99,
                  r.send.p50 - floor.p50);
      std::fflush(stdout);
    }
  }
  return 0;
}
