// The window's cost: one frame's drawing (recording the draw list, then drawing and presenting
// it) of the busiest phone screen and of the desktop's menu, on the software and the accelerated
// renderer; and the CPU each role's program uses with its window open and nothing changing.
// Windows open on DISPLAY, else on a private Xvfb (where "accelerated" is OpenGL on Mesa's
// software rasteriser).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/operation_registry.h"
#include "app/scene_names.h"
#include "app/scenes.h"
#include "connection/personal_network_manager.h"
#include "core/build_role.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/operations.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/painter.h"
#include "core/ui/theme.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sensors/head_tracking_factory.h"
#include "pointer_bench_support.h"
#include "support/process.h"
#include "window_bench_support.h"

namespace tiltaim::bench {
namespace {

constexpr int kFrames = 600;

// This thread's CPU time, seconds: unlike the wall clock it leaves out the time other programs
// (the X server among them) take the processor from it on a busy machine.
double thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames of `runtime` drawn in `window`, each recorded, drawn and presented; prints and reports
// the figures: wall time of the whole frame's drawing, this thread's CPU time for it, and the
// recording of the list alone. Counters are named KEY_frame_p50_us and so on.
void time_frames(benchmark::State& state, Runtime& runtime, SdlWindow& window,
                 const std::string& key, const char* what) {
  DrawList list;
  std::vector<double> record_s, frame_s, cpu_s;
  long text_lines_before = 0;
  for (int i = 0; i < kFrames; ++i) {
    apply_canvas_sizes(runtime, window.size_px(), theme::of(build_role()).canvas);
    if (platform().network) platform().network->service(0.0);
    runtime.step(1.0f / 60.0f);
    const double c0 = thread_cpu_s();
    const double t0 = now_s();
    paint_scene(runtime, list, window.text_measurer());
    const double t1 = now_s();
    window.redraw(list);
    const double t2 = now_s();
    const double c1 = thread_cpu_s();
    if (i == 9) text_lines_before = window.rendered_text_lines();
    if (i >= 10) {  // the first frames make the textures
      record_s.push_back(t1 - t0);
      frame_s.push_back(t2 - t0);
      cpu_s.push_back(c1 - c0);
    }
  }
  const Percentiles frame = percentiles_us(frame_s);
  const Percentiles cpu = percentiles_us(cpu_s);
  const Percentiles record = percentiles_us(record_s);
  state.counters[key + "_frame_p50_us"] = frame.p50;
  state.counters[key + "_frame_p99_us"] = frame.p99;
  state.counters[key + "_cpu_p50_us"] = cpu.p50;
  state.counters[key + "_cpu_p99_us"] = cpu.p99;
  state.counters[key + "_record_p50_us"] = record.p50;
  state.counters[key + "_record_p99_us"] = record.p99;
  state.counters[key + "_commands"] = static_cast<double>(list.commands().size());
  std::printf(
      "  %-36s %-9s %3zu commands: frame p50 %7.1f us p99 %7.1f us | its CPU p50 %7.1f us "
      "p99 %7.1f us | recording p50 %5.1f us p99 %5.1f us | %ld text lines rendered\n",
      what, window.renderer_name().c_str(), list.commands().size(), frame.p50, frame.p99, cpu.p50,
      cpu.p99, record.p50, record.p99, window.rendered_text_lines() - text_lines_before);
  state.counters[key + "_text_lines_rendered"] =
      static_cast<double>(window.rendered_text_lines() - text_lines_before);
}

// The phone's networking as the program sets it: the program's player object and its scene
// changes (to "Game" once connected).
NetworkConfig phone_network_config() {
  NetworkConfig c;
  c.port = 0;
  c.player_template = build_player;
  c.connected_scene = kSceneGame;
  c.offline_scene = kSceneLobby;
  return test::with_test_security(c);
}

// Runs `operation` as a script's call does, then lets what it started (a page sliding in, a
// panel fading) finish. False, with the benchmark stopped with the error, when the call failed
// (the next screen would not be the one named).
bool call(benchmark::State& state, Runtime& runtime, const char* operation,
          OperationArg arg = std::nullopt) {
  if (VoidResult done = Operations::instance().call(operation, arg); !done) {
    state.SkipWithError((std::string(operation) + ": " + done.error().message).c_str());
    return false;
  }
  for (int i = 0; i < 120; ++i) {
    platform().network->service(0.0);
    runtime.step(1.0f / 60.0f);
  }
  return true;
}

std::unique_ptr<SdlWindow> open_window(benchmark::State& state, Resolution size,
                                       SdlRenderer renderer) {
  SdlWindowConfig config;
  config.size = size;
  config.renderer = renderer;
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
  if (!opened) {
    state.SkipWithError(opened.message().c_str());
    return nullptr;
  }
  return std::move(*opened);
}

// The phone's "Game" scene as the program builds it, connected to a real desktop (headless, in
// a process of its own), walked through its screens as a user would: the calibration page with
// the tutorial's first panel, the game view with the next panel, the monitor settings and the
// special action pages. Each is timed; the busiest is the one with the most commands.
void BM_DrawPhoneGame(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  set_build_role(BuildRole::Phone);
  register_all_operations();
  for (auto _ : state) {
    test::TempDir dir;
    ::setenv("TILTAIM_BINARY", TILTAIM_BINARY_PATH, 1);
    // The desktop trusts this phone's key, so no pairing request holds it.
    const NetworkConfig phone_config = phone_network_config();
    const std::string phone_key =
        fingerprint_of(*phone_config.crypto, phone_config.identity.public_key);
    auto desktop = test::start_serving_desktop(
        [&](const test::LanPorts& ports) {
          auto a =
              test::instance_args("desktop", dir / "desktop.log", dir / "desktop.prefs", ports);
          for (const char* extra : {"--injector", "none", "--run-for", "120"}) a.push_back(extra);
          for (const std::string& extra : {std::string("--trust"), phone_key}) a.push_back(extra);
          return a;
        },
        dir / "desktop.log", dir / "desktop.out");
    if (!desktop) return state.SkipWithError(desktop.message().c_str());

    // One window per renderer, both open on the same scene: each screen is timed on each.
    std::unique_ptr<SdlWindow> windows[2];
    windows[0] = open_window(state, default_window_size(BuildRole::Phone), SdlRenderer::Software);
    if (!windows[0]) return;
    windows[1] =
        open_window(state, default_window_size(BuildRole::Phone), SdlRenderer::Accelerated);
    if (!windows[1]) return;
    RoleServices role;
    NetworkLayer network(std::make_unique<EnetTransport>(), phone_config);
    Result<std::unique_ptr<HeadTracking>> tracking = make_head_tracking("emulated");
    if (!tracking) return state.SkipWithError(tracking.message().c_str());
    Platform services;
    role.add_services(services);
    services.network = &network;
    services.head_tracking = tracking->get();
    services.window = windows[0].get();
    services.text_measurer = &windows[0]->text_measurer();
    ScopedPlatform scoped(services);
    Runtime runtime;
    PersonalNetworkManager::state(runtime).ServerDesign = false;
    network.attach(runtime);
    register_scenes(runtime);
    runtime.load_scene_now(kSceneBoot);
    auto time_screen = [&](const std::string& key, const std::string& what) {
      for (int r = 0; r < 2; ++r) {
        platform().window = windows[r].get();
        platform().text_measurer = &windows[r]->text_measurer();
        time_frames(state, runtime, *windows[r], (r == 0 ? "sw_" : "gl_") + key,
                    ("phone: " + what).c_str());
      }
    };
    for (int i = 0; i < 60; ++i) runtime.step(1.0f / 60.0f);
    PersonalNetworkManager::Connect("127.0.0.1:" + desktop->ports.game);
    const double deadline_s = now_s() + 10.0;
    while (runtime.active_scene() != kSceneGame && now_s() < deadline_s) {
      network.service(0.01);
      runtime.step(1.0f / 60.0f);
    }
    if (runtime.active_scene() != kSceneGame)
      return state.SkipWithError("the phone did not reach its game screen");
    for (int i = 0; i < 60; ++i) {
      network.service(0.005);
      runtime.step(1.0f / 60.0f);
    }
    time_screen("calibration", "calibration page + tutorial");
    if (!call(state, runtime, "UICalibration.ButtonCalibrate")) return;
    time_screen("game_view", "game view + tutorial");
    if (!call(state, runtime, "UIGameToggleMenu.ToggleMenu", "true") ||
        !call(state, runtime, "UIGameClientScreen.ButtonStickPress"))
      return;
    time_screen("monitor", "monitor settings + tutorial");
    if (!call(state, runtime, "UITutorialGame.ButtonLetsPlay") ||
        !call(state, runtime, "UIGameClientScreen.ButtonStickPress"))
      return;
    time_screen("special", "special action");
  }
}
BENCHMARK(BM_DrawPhoneGame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawDesktopMenu(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  set_build_role(BuildRole::Desktop);
  register_all_operations();
  for (auto _ : state) {
    std::unique_ptr<SdlWindow> window =
        open_window(state, default_window_size(BuildRole::Desktop),
                    state.range(0) == 0 ? SdlRenderer::Software : SdlRenderer::Accelerated);
    if (!window) return;
    RoleServices role;
    HeadlessDisplay screen({1920, 1080});
    NetworkLayer network(std::make_unique<EnetTransport>(), loopback_config());
    Platform services;
    role.add_services(services);
    services.display = &screen;
    services.network = &network;
    services.window = window.get();
    services.text_measurer = &window->text_measurer();
    ScopedPlatform scoped(services);
    Runtime runtime;
    PersonalNetworkManager::state(runtime).ServerDesign = true;
    network.attach(runtime);
    (void)network.start_server();
    register_scenes(runtime);
    runtime.load_scene_now(kSceneGame);
    time_frames(state, runtime, *window, "menu", "desktop: menu, no phone");
    network.stop_server();
  }
}
BENCHMARK(BM_DrawDesktopMenu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// utime + stime of a process from /proc/PID/stat, seconds; negative when it cannot be read.
double process_cpu_s(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1.0;
  // The command name may hold spaces; the fields after its closing parenthesis are plain.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The real program, for `warmup_s` + `measure_s` + a second, with nothing changing; its CPU
// time over the `measure_s` after the warm-up (start-up, first textures and the first discovery
// rounds left out), from the kernel's account, as a percentage of one core. Negative: it did
// not run its time.
double program_cpu_percent(std::vector<std::string> args, double warmup_s, double measure_s) {
  args.insert(args.end(), {"--run-for", std::to_string(warmup_s + measure_s + 1.0)});
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    std::string program = TILTAIM_BINARY_PATH;
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(warmup_s));
  const double cpu0 = process_cpu_s(child);
  const double t0 = now_s();
  std::this_thread::sleep_for(std::chrono::duration<double>(measure_s));
  const double cpu1 = process_cpu_s(child);
  const double t1 = now_s();
  int status = 0;
  waitpid(child, &status, 0);
  if (cpu0 < 0.0 || cpu1 < 0.0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return (cpu1 - cpu0) / (t1 - t0) * 100.0;
}

void BM_IdleCpu(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  const bool phone = state.range(0) == 1;
  const bool windowed = state.range(1) == 1;
  constexpr double kWarmup_s = 3.0;
  constexpr double kMeasure_s = 10.0;
  for (auto _ : state) {
    char prefs[] = "/tmp/tiltaim_bench_prefs_XXXXXX";
    const int fd = mkstemp(prefs);
    if (fd >= 0) close(fd);
    // Ports of its own, announcing on loopback only.
    const std::string port = std::to_string(20000 + getpid() % 20000);
    const std::string discovery_port = std::to_string(40000 + getpid() % 20000);
    std::vector<std::string> args = {phone ? "phone" : "desktop",
                                     "--prefs",
                                     prefs,
                                     "--port",
                                     port,
                                     "--discovery-port",
                                     discovery_port,
                                     "--broadcast-address",
                                     "127.255.255.255"};
    if (phone)
      args.insert(args.end(), {"--orientation", "emulated"});
    else
      args.insert(args.end(), {"--injector", "none"});
    if (!windowed) args.push_back("--headless");
    const double percent = program_cpu_percent(args, kWarmup_s, kMeasure_s);
    unlink(prefs);
    if (percent < 0.0) return state.SkipWithError("the program did not run its time");
    state.counters["cpu_percent_of_one_core"] = percent;
    std::printf("  %-8s %-9s idle, %.0f s after %.0f s: %.2f %% of one core\n",
                phone ? "phone" : "desktop", windowed ? "windowed" : "headless", kMeasure_s,
                kWarmup_s, percent);
  }
}
BENCHMARK(BM_IdleCpu)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiltaim::bench
