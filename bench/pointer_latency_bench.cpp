// Motion to cursor over loopback: a phone process (at 30, 60 or 120 frames per second) and a
// desktop process (at 60, without a window or with its menu window open) with their real frame
// loops, the ENet transport on 127.0.0.1 and the whole pointer road (orientation, aim
// conversion, cursor link, selector, injection). The phone's orientation steps at random
// moments; each step's latency runs from the moment the orientation changed to the injection
// call at the desktop that shows it, split into
//   phone frame wait: the change until the phone's frame that sends it flushes its packet;
//   network:          that flush until the desktop's networking layer receives the packet;
//   desktop wait:     that arrival until the injection call.
// Beside it, the floor: one UDP datagram from one process to another on loopback and one
// injection call. Also: how soon after arrival every position is injected once the stream has
// run for a second, the desktop's frame rate while the phone streams, and its CPU use idle.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/personal_network_manager.h"
#include "core/build_role.h"
#include "core/frame_loop.h"
#include "core/input.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/result.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"
#include "core/window.h"
#include "desktop/server_cursor_select.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/posix/descriptor_wait.h"
#include "platform/sdl/sdl_window.h"
#include "pointer_bench_runs.h"
#include "pointer_bench_support.h"
#include "window_bench_support.h"

namespace tiltaim::bench {
namespace {

constexpr int kChanges = 1100;
constexpr int kDesktopFps = 60;
constexpr float kDisplayWidth = 1920.0f;

// Written by the phone, read by the desktop once the phone has ended. Lives in memory shared
// by the two processes (mapped before the fork).
struct Shared {
  std::atomic<int> port{0};
  std::atomic<int> phone_done{0};
  std::atomic<int> schedule_ready{0};
  double change_s[kChanges];  // when the orientation changed
  double sent_s[kChanges];    // the flush of the first packet that carried it; 0: not seen
  float sent_x[kChanges];     // the x fraction that packet carried
  long phone_frames = 0;
  double phone_elapsed_s = 0.0;
};

// The orientation of step i: 0.5-degree steps to the right, back to the left end every 40.
float yaw_of(int step) {
  return step < 0 ? 0.0f : -10.0f + 0.5f * static_cast<float>(step % 40);
}

// The phone's orientation follows the shared schedule on the monotonic clock.
class StaircaseTracking final : public ScriptedTracking {
 public:
  explicit StaircaseTracking(const Shared& shared)
      : ScriptedTracking("staircase"), shared_(shared) {}
  int step() const { return step_; }

  Quat centre_eye_rotation() const override { return held_at_yaw(yaw_of(step_)); }
  void poll() override {
    if (!shared_.schedule_ready.load()) return;
    const double now = now_s();
    while (step_ + 1 < kChanges && shared_.change_s[step_ + 1] <= now) ++step_;
  }

 private:
  const Shared& shared_;
  int step_ = -1;
};

[[noreturn]] void run_phone(Shared& shared, int fps) {
  StaircaseTracking tracking(shared);
  bool calibrated = false;
  int recorded = -1;
  const FrameLoopStats stats = run_bench_phone(
      shared.port, tracking, fps, 120.0,
      [&](Runtime& runtime, ClientCursor* cursor, const TimedTransport& transport) {
        if (!calibrated) {
          if (!cursor) return;
          GyroToMouseConvertor::DoCalibrate();
          calibrated = true;
          // The stream runs for a second before the first step. Steps come 1/30 s apart plus a
          // random part of a frame, so they fall at every phase of the phone's frames.
          std::mt19937 random(12345);
          std::uniform_real_distribution<double> jitter(0.0, 1.0 / fps);
          const double first = now_s() + 1.0;
          for (int i = 0; i < kChanges; ++i) shared.change_s[i] = first + i / 30.0 + jitter(random);
          shared.schedule_ready.store(1);
          return;
        }
        // This frame's packet carries the step the frame's poll saw.
        if (cursor && tracking.step() > recorded) {
          recorded = tracking.step();
          shared.sent_s[recorded] = transport.last_flush_s;
          shared.sent_x[recorded] = cursor->_currentMousePosPercentX;
        }
        if (recorded == kChanges - 1 && now_s() > shared.change_s[kChanges - 1] + 0.5)
          runtime.request_quit();
      });
  shared.phone_frames = stats.frames;
  shared.phone_elapsed_s = stats.elapsed_s;
  shared.phone_done.store(1);
  _exit(0);
}

struct DesktopRecord {
  std::vector<TimedInjector::Move> moves;
  std::vector<double> frame_starts_s;
  double idle_from_s = 0.0;  // the phone had gone
  double idle_cpu_fraction = 0.0;
  long presents = 0;  // frames the window presented
  std::string error;  // not empty: the desktop did not run
};

DesktopRecord desktop_failed(std::string why) {
  DesktopRecord record;
  record.error = std::move(why);
  return record;
}

double cpu_s() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The desktop's window while the phone streams: none (headless), its real menu drawn as the
// program draws it (only frames that change something present), or that menu with a label that
// changes every frame, so every frame draws and presents.
enum class DesktopWindow { None, Menu, MenuRedrawnEveryFrame };

DesktopRecord run_desktop(Shared& shared, DesktopWindow window_mode = DesktopWindow::None) {
  LogCapture quiet;
  HeadlessDisplay display({1920, 1080});
  auto owned = std::make_unique<TimedTransport>(std::make_unique<EnetTransport>());
  TimedTransport* transport = owned.get();
  TimedInjector injector(transport);
  NetworkLayer layer(std::move(owned), loopback_config());
  Platform services;
  services.display = &display;
  services.injector = &injector;
  services.network = &layer;
  DesktopMenu menu;
  Input input;
  std::unique_ptr<SdlWindow> window;
  if (window_mode != DesktopWindow::None) {
    SdlWindowConfig config;
    config.size = default_window_size(BuildRole::Desktop);
    if (!bench_display().error().empty()) return desktop_failed(bench_display().error());
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
    if (!opened) return desktop_failed("the desktop's window did not open: " + opened.message());
    window = std::move(*opened);
    menu.add_services(services);
    services.input = &input;
    services.window = window.get();
    services.text_measurer = &window->text_measurer();
  }
  ScopedPlatform scoped(services);
  DesktopRecord record;
  {
    Runtime runtime;
    PersonalNetworkManager::state(runtime).ServerDesign = true;
    layer.attach(runtime);
    DescriptorWait wait;
    wait.add(layer);
    if (window) {
      set_build_role(BuildRole::Desktop);
      DesktopMenu::build(runtime);
      if (window_mode == DesktopWindow::MenuRedrawnEveryFrame) {
        GameObject& canvas = runtime.create_object("CounterCanvas");
        canvas.add_component<Canvas>();
        GameObject& label = canvas.create_child("Counter");
        label.add_component<RectTransform>().size_delta = {400.0f, 60.0f};
        Text& counter = label.add_component<Text>();
        counter.font_size_px = 40.0f;
        runtime.add_pre_frame_hook([&runtime, &counter] {
          counter.text = "frame " + std::to_string(runtime.time().frame_count);
        });
      }
      runtime.add_pre_frame_hook([&] {
        window->pump_events(input);
        apply_canvas_sizes(runtime, window->size_px(), theme::of(BuildRole::Desktop).canvas);
        input.begin_frame();
      });
      window->draw_after_each_frame(runtime, &layer);
      wait.add(*window);
    }
    add_server_cursor(runtime);
    (void)layer.start_server();
    shared.port.store(layer.server_port());

    double& idle_from_s = record.idle_from_s;
    double idle_cpu_from_s = 0.0;
    runtime.add_pre_frame_hook([&] {
      const double now = now_s();
      record.frame_starts_s.push_back(now);
      if (!shared.phone_done.load()) return;
      // The phone has gone: one second of an idle desktop.
      if (idle_from_s == 0.0) {
        idle_from_s = now;
        idle_cpu_from_s = cpu_s();
      } else if (now - idle_from_s >= 1.0) {
        record.idle_cpu_fraction = (cpu_s() - idle_cpu_from_s) / (now - idle_from_s);
        runtime.request_quit();
      }
    });
    FrameLoopConfig loop_config;
    loop_config.fps = kDesktopFps;
    loop_config.run_for_s = 150.0;
    FrameLoop loop(runtime, loop_config, [&](double t) { wait.wait(t); });
    loop.run();
    record.presents = window ? window->presents() : 0;
  }
  record.moves = std::move(injector.moves);
  return record;
}

// Prints one line and adds the counters `key`_p50_us and `key`_p99_us.
void report(benchmark::State& state, const char* key, const char* text, const Percentiles& p) {
  state.counters[std::string(key) + "_p50_us"] = p.p50;
  state.counters[std::string(key) + "_p99_us"] = p.p99;
  std::printf("  %-38s p50 %8.1f us   p99 %8.1f us   max %8.1f us   (n = %zu)\n", text, p.p50,
              p.p99, p.max, p.count);
}

// state.range(0): the desktop's window (DesktopWindow); state.range(1): the phone's frame rate.
void BM_MotionToCursor(benchmark::State& state) {
  const auto window_mode = static_cast<DesktopWindow>(state.range(0));
  if (window_mode != DesktopWindow::None && !bench_display().error().empty())
    return state.SkipWithError(bench_display().error().c_str());
  const int phone_fps = static_cast<int>(state.range(1));
  for (auto _ : state) {
    SharedMapping<Shared> mapping;
    if (!mapping.get()) {
      state.SkipWithError("cannot map shared memory");
      return;
    }
    Shared& shared = *mapping.get();
    const double started_s = now_s();
    const pid_t phone = fork();
    if (phone == 0) run_phone(shared, phone_fps);
    const DesktopRecord desktop = run_desktop(shared, window_mode);
    if (!desktop.error.empty()) kill(phone, SIGKILL);  // it would wait for a desktop in vain
    int status = 0;
    waitpid(phone, &status, 0);
    if (!desktop.error.empty()) return state.SkipWithError(desktop.error.c_str());
    if (!shared.schedule_ready.load())
      return state.SkipWithError("the phone did not get its player object from the desktop");

    // Each step shows first as the pixel of the x its first packet carried: the staircase only
    // climbs between resets, so that pixel cannot have been shown before the step.
    std::vector<double> total, phone_wait, network, desktop_wait;
    size_t k = 0;
    for (int i = 0; i < kChanges; ++i) {
      if (shared.sent_s[i] == 0.0) continue;
      const auto pixel = ServerCursorSelect::FractionToPixel(kDisplayWidth, shared.sent_x[i]);
      while (k < desktop.moves.size() && desktop.moves[k].at_s < shared.change_s[i]) ++k;
      size_t j = k;
      while (j < desktop.moves.size() && desktop.moves[j].x != *pixel) ++j;
      if (j == desktop.moves.size()) continue;
      const auto& move = desktop.moves[j];
      total.push_back(move.at_s - shared.change_s[i]);
      phone_wait.push_back(shared.sent_s[i] - shared.change_s[i]);
      network.push_back(move.after_arrival_s - shared.sent_s[i]);
      desktop_wait.push_back(move.at_s - move.after_arrival_s);
    }
    // Every position, from the first step on (the stream has run for a second by then): the
    // first move after each arrival.
    std::vector<double> every_position;
    double last_arrival = 0.0;
    for (const auto& move : desktop.moves) {
      if (move.after_arrival_s == last_arrival) continue;
      last_arrival = move.after_arrival_s;
      if (move.after_arrival_s >= shared.change_s[0])
        every_position.push_back(move.at_s - move.after_arrival_s);
    }
    const double fps =
        count_within(desktop.frame_starts_s, shared.change_s[0], shared.change_s[kChanges - 1]) /
        (shared.change_s[kChanges - 1] - shared.change_s[0]);

    if (total.empty()) return state.SkipWithError("no orientation step reached the cursor");
    state.SetIterationTime(now_s() - started_s);
    const char* window_names[] = {"no window", "desktop menu window open",
                                  "desktop menu window redrawn every frame"};
    std::printf(
        "\nMotion to cursor over loopback, phone at %d fps, desktop at %d fps, %s, %zu of %d "
        "steps:\n",
        phone_fps, kDesktopFps, window_names[state.range(0)], total.size(), kChanges);
    if (window_mode != DesktopWindow::None)
      std::printf("  desktop window presented %ld frames\n", desktop.presents);
    report(state, "total", "total: orientation to injection", percentiles_us(total));
    report(state, "phone", "  phone frame wait", percentiles_us(phone_wait));
    report(state, "network", "  network", percentiles_us(network));
    report(state, "desktop", "  desktop wait", percentiles_us(desktop_wait));
    report(state, "every_position", "arrival to injection, every position",
           percentiles_us(every_position));
    state.counters["desktop_fps_streaming"] = fps;
    state.counters["desktop_idle_cpu_percent"] = desktop.idle_cpu_fraction * 100.0;
    std::printf("  desktop frame rate while streaming: %.2f fps (target %d, %+.2f %%)\n", fps,
                kDesktopFps, (fps / kDesktopFps - 1.0) * 100.0);
    std::printf("  phone frame rate: %.2f fps\n", shared.phone_frames / shared.phone_elapsed_s);
    const long idle_frames =
        count_within(desktop.frame_starts_s, desktop.idle_from_s, desktop.idle_from_s + 1.0);
    state.counters["desktop_fps_after_stream"] = static_cast<double>(idle_frames);
    std::printf("  desktop frame rate in the second after the phone left: %ld fps\n", idle_frames);
    std::printf("  desktop CPU while idle: %.2f %% of one core\n\n",
                desktop.idle_cpu_fraction * 100.0);
  }
}
BENCHMARK(BM_MotionToCursor)
    ->ArgNames({"window", "phone_fps"})
    ->Args({static_cast<int>(DesktopWindow::None), 30})
    ->Args({static_cast<int>(DesktopWindow::None), 60})
    ->Args({static_cast<int>(DesktopWindow::None), 120})
    ->Args({static_cast<int>(DesktopWindow::Menu), 60})
    ->Args({static_cast<int>(DesktopWindow::MenuRedrawnEveryFrame), 60})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor: a datagram of a position's size from this process to another one waiting in
// poll() on loopback, and one injection call there.
void BM_LoopbackFloor(benchmark::State& state) {
  for (auto _ : state) {
    const double started_s = now_s();
    const Result<std::vector<double>> latency = loopback_floor_s();
    if (!latency) return state.SkipWithError(latency.message().c_str());
    state.SetIterationTime(now_s() - started_s);
    std::printf("\nFloor:\n");
    report(state, "floor", "one loopback datagram + injection call", percentiles_us(*latency));
  }
}
BENCHMARK(BM_LoopbackFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiltaim::bench
