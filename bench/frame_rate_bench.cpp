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
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/personal_network_manager.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/result.h"
#include "core/runtime.h"
#include "desktop/server_cursor_select.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/inject/xtest_injector.h"
#include "pointer_bench_runs.h"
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
  RampTracking tracking;
  bool calibrated = false;
  run_bench_phone(shared.port, tracking, fps, seconds + 10.0,
                  [&](Runtime& runtime, ClientCursor* cursor, const TimedTransport& transport) {
                    if (!cursor) return;
                    if (!calibrated) {
                      GyroToMouseConvertor::state().ScreenCenter =
                          GyroToMouseConvertor::RemoveRoll(held_at_yaw(0.0f));
                      cursor->GyroCalibrated = true;
                      calibrated = true;
                      shared.stream_from_s = now_s() + 0.5;  // half a second to settle
                      shared.stream_to_s = shared.stream_from_s + seconds;
                      return;
                    }
                    const int n = shared.sent_count.load();
                    if (n < kMaxSent) {
                      shared.sent_s[n] = transport.last_flush_s;
                      shared.sent_x[n] = cursor->_currentMousePosPercentX;
                      shared.sent_count.store(n + 1);
                    }
                    if (now_s() > shared.stream_to_s + 0.1) runtime.request_quit();
                  });
  shared.phone_done.store(1);
  _exit(0);
}

struct Row {
  double fps = 0;
  Percentiles arrival, send;
  size_t late = 0, positions = 0;
  std::string error;  // not empty: no figures
};

Row failed_row(std::string why) {
  Row row;
  row.error = std::move(why);
  return row;
}

Row run_pair(int desktop_fps, int phone_fps, double seconds, MouseInjector* x_injector) {
  SharedMapping<Shared> mapping;
  if (!mapping.get()) return failed_row("cannot map shared memory");
  Shared& shared = *mapping.get();
  const pid_t phone = fork();
  if (phone == 0) run_phone(shared, phone_fps, seconds);

  LogCapture quiet;
  HeadlessDisplay display({1920, 1080});
  auto owned = std::make_unique<TimedTransport>(std::make_unique<EnetTransport>(), true);
  const TimedTransport* transport = owned.get();
  TimedInjector injector(transport, x_injector);
  NetworkLayer layer(std::move(owned), loopback_config());
  Platform services;
  services.display = &display;
  services.injector = &injector;
  services.network = &layer;
  ScopedPlatform scoped(services);
  std::vector<double> frame_starts_s;
  {
    Runtime runtime;
    PersonalNetworkManager::state(runtime).ServerDesign = true;
    layer.attach(runtime);
    add_server_cursor(runtime);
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

  if (shared.sent_count.load() == 0) return failed_row("the phone did not stream (no connection?)");
  const double from = shared.stream_from_s, to = shared.stream_to_s;
  Row row;
  row.fps = count_within(frame_starts_s, from, to) / (to - from);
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
  if (arrival.empty() || send.empty()) row.error = "no position reached the cursor";
  return row;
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
      std::fprintf(stderr, "FAIL bench_frame_rate: %s\n", opened.message().c_str());
      return 1;
    }
    x = std::move(*opened);
  }
  const Result<std::vector<double>> floor_s = loopback_floor_s([x_display] {
    std::unique_ptr<MouseInjector> x;
    if (x_display)
      if (auto opened = XTestInjector::open(x_display)) x = std::move(*opened);
    return x;
  });
  if (!floor_s) {
    std::fprintf(stderr, "FAIL bench_frame_rate: %s\n", floor_s.message().c_str());
    return 1;
  }
  const Percentiles floor = percentiles_us(*floor_s);
  std::printf(
      "Injection through %s. Floor (one loopback datagram + one move): p50 %.1f us, p99 "
      "%.1f us\n\n",
      x ? "XTEST" : "a noting call", floor.p50, floor.p99);
  std::printf("%8s %6s %9s %9s %9s %7s %9s %9s %10s\n", "desktop", "phone", "measured", "arrival",
              "arrival", "late", "send", "send", "send p50");
  std::printf("%8s %6s %9s %9s %9s %7s %9s %9s %10s\n", "fps", "fps", "fps", "p50 us", "p99 us",
              ">1 ms", "p50 us", "p99 us", "- floor us");
  int failed = 0;
  for (int d : desktop_rates) {
    for (int p : phone_rates) {
      const Row r = run_pair(d, p, seconds, x.get());
      if (!r.error.empty()) {
        std::printf("%8d %6d FAILED: %s\n", d, p, r.error.c_str());
        std::fflush(stdout);
        ++failed;
        continue;
      }
      std::printf("%8d %6d %9.2f %9.1f %9.1f %3zu/%-4zu %8.1f %9.1f %10.1f\n", d, p, r.fps,
                  r.arrival.p50, r.arrival.p99, r.late, r.positions, r.send.p50, r.send.p99,
                  r.send.p50 - floor.p50);
      std::fflush(stdout);
    }
  }
  if (failed) {
    std::fprintf(stderr, "FAIL bench_frame_rate: %d of %zu pairs gave no figures\n", failed,
                 desktop_rates.size() * phone_rates.size());
    return 1;
  }
  return 0;
}
