// What the windows cost the machine they run on, where drawing has no GPU (on DISPLAY, else on a
// private 1920x1080 Xvfb, where OpenGL is Mesa's software rasteriser).
//
// First table: the real program, each role in a window of its default size, as a percentage of
// one core over 10 s (utime + stime from /proc/PID/stat, after the state is reached and 2 s more):
//   desktop idle      no phone; the menu and the "waiting" card
//   phone lobby       no desktop heard; the lobby
//   phone hint        connected to a desktop (headless), on the calibration page whose tutorial
//                     hint pulses
//   desktop driven    the desktop's window while a calibrated phone (headless) streams its aim
//   phone driving     the phone's window while it streams its aim to a desktop (headless)
//   desktop Cubezap   the desktop's window playing the mini-game (blocks falling), the process
//                     free to use every core, then held to one (as llvmpipe's threads are too)
// Each row also names the renderer the window took. --binary PATH measures another build of the
// program (the figures before a change); TILTAIM_RENDERER in the environment reaches it.
//
// Second table: the mini-game's frame at 1,000 blocks (and 250 shot, their fragments flying) as
// bench_cubezap draws it into a picture in memory, then into a 1280x720 window on the renderer
// the window picks here and on SDL's OpenGL one, presented each frame: p50 and p99 of drawing
// plus presenting, in milliseconds, wall time and this thread's CPU time (a present waits for
// the X server's copy, which the thread's CPU leaves out), in one thread pinned to one core.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include "app/cubezap_scene.h"
#include "core/build_role.h"
#include "core/game_object.h"
#include "core/physics/physics_step.h"
#include "core/platform.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/ui/draw_list.h"
#include "core/ui/painter.h"
#include "core/ui/theme.h"
#include "core/world_transform.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/spawn_cube.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"
#include "platform/headless/headless_window.h"
#include "platform/prefs/memory_preferences.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/sdl_draw_list_renderer.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_window.h"
#include "support/process.h"
#include "support/xvfb_server.h"

namespace tiltaim {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSettle_s = 2.0;
constexpr double kMeasure_s = 10.0;

// Rows printed without figures (their setup failed); any fails the run.
int rows_failed = 0;

double now_s() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// utime + stime of a process, seconds; negative when it cannot be read.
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

// Percent of one core `pid` used over kMeasure_s from now; negative when it ended.
double cpu_percent(pid_t pid) {
  const double c0 = process_cpu_s(pid), t0 = now_s();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasure_s));
  const double c1 = process_cpu_s(pid), t1 = now_s();
  if (c0 < 0.0 || c1 < 0.0) return -1.0;
  return (c1 - c0) / (t1 - t0) * 100.0;
}

// The renderer a windowed run logged it took ("software", "opengl"), or "?".
std::string renderer_of(const std::filesystem::path& log) {
  const std::string text = test::read_file(log);
  const std::string mark = "drawing with SDL's ";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return "(unsaid)";
  const size_t from = at + mark.size();
  return text.substr(from, text.find(' ', from) - from);
}

// One instance's command line: instance_args without --headless when it is `windowed`.
std::vector<std::string> args_of(const char* role, const test::TempDir& dir, const char* name,
                                 const test::LanPorts& ports, bool windowed,
                                 std::vector<std::string> extra) {
  std::vector<std::string> a = test::instance_args(role, dir / (std::string(name) + ".log"),
                                                   dir / (std::string(name) + ".prefs"), ports);
  if (windowed) a.erase(std::find(a.begin(), a.end(), "--headless"));
  a.insert(a.end(), extra.begin(), extra.end());
  a.insert(a.end(), {"--run-for", "120"});
  return a;
}

void print_row(const char* what, const std::string& renderer, double percent) {
  if (percent < 0.0) {
    ++rows_failed;
    std::printf("  %-40s %-9s FAILED: did not run its time\n", what, renderer.c_str());
  } else {
    std::printf("  %-40s %-9s %6.2f %% of one core\n", what, renderer.c_str(), percent);
  }
  std::fflush(stdout);
}

// Waits for `text` in the log of `name`, settles, measures `pid`; prints the row.
void measure(const char* what, const test::TempDir& dir, const char* name, pid_t pid,
             const char* text, const char* log_of_window = nullptr) {
  const std::filesystem::path log = dir / (std::string(name) + ".log");
  if (!test::wait_for_file_text(log, text, 30s)) {
    ++rows_failed;
    std::printf("  %-40s FAILED: never logged \"%s\"\n", what, text);
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kSettle_s));
  const double percent = cpu_percent(pid);
  print_row(what, renderer_of(dir / (std::string(log_of_window ? log_of_window : name) + ".log")),
            percent);
}

constexpr const char* kPhoneConnects =
    "wait 30 guide ServerFound\n"
    "call UINetworkScrollView.ButtonConnectToSelected\n"
    "wait 10 scene Game\n";

// A phone (windowed or not) and a desktop that trusts it (windowed or not), the phone connected;
// `calibrate`: and driving.
void phone_and_desktop(const char* what, bool phone_window, bool desktop_window, bool calibrate) {
  test::TempDir dir;
  Result<std::string> phone_key = test::instance_fingerprint("phone", dir / "phone.prefs");
  if (!phone_key) return print_row(what, "?", -1.0);
  auto desktop = test::start_serving_desktop(
      [&](const test::LanPorts& ports) {
        return args_of("desktop", dir, "desktop", ports, desktop_window,
                       {"--injector", "none", "--trust", *phone_key});
      },
      dir / "desktop.log", dir / "desktop.out");
  if (!desktop) {
    ++rows_failed;
    std::printf("  %-40s FAILED: no desktop: %s\n", what, desktop.message().c_str());
    return;
  }
  const std::string script =
      std::string(kPhoneConnects) + (calibrate ? "1 call GyroToMouseConvertor.DoCalibrate\n" : "");
  const std::filesystem::path script_file = dir.write("phone.script", script);
  test::ChildProcess phone(test::tiltaim_binary(),
                           args_of("phone", dir, "phone", desktop->ports, phone_window,
                                   {"--orientation", "emulated", "--script", script_file.string()}),
                           dir / "phone.out");
  if (desktop_window)
    measure(what, dir, "phone", desktop->process->pid(), "scene loaded: Game", "desktop");
  else
    measure(what, dir, "phone", phone.pid(), "scene loaded: Game");
}

void alone(const char* what, const char* role, std::vector<std::string> extra,
           const char* state_text, bool one_core) {
  test::TempDir dir;
  const test::LanPorts ports = test::LanPorts::pick();
  cpu_set_t all;
  sched_getaffinity(0, sizeof all, &all);
  if (one_core) {
    // Inherited by the child and every thread it starts.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  test::ChildProcess child(test::tiltaim_binary(), args_of(role, dir, role, ports, true, extra),
                           dir / "out");
  sched_setaffinity(0, sizeof all, &all);
  measure(what, dir, role, child.pid(), state_text);
}

void program_table() {
  std::printf("The program in a window (%s), CPU over %.0f s:\n", test::tiltaim_binary().c_str(),
              kMeasure_s);
  alone("desktop idle", "desktop", {"--injector", "none"}, "scene loaded: Game", false);
  alone("phone lobby", "phone", {"--orientation", "emulated"}, "scene loaded: Lobby", false);
  phone_and_desktop("phone hint (tutorial, connected)", true, false, false);
  phone_and_desktop("desktop driven by a phone", false, true, true);
  phone_and_desktop("phone driving", true, false, true);
  test::TempDir dir;
  const std::filesystem::path cubezap = dir.write("cubezap.script",
                                                  "wait 10 scene Game\n"
                                                  "call UIServerMenu.ButtonStartCubezap\n"
                                                  "0.2 call UIAskFullScreen.ButtonYes\n"
                                                  "wait 10 scene Cubezap\n"
                                                  "0.5 call UIShortOptionsServer.ButtonFullScreen\n"
                                                  "0.6 call UICubezapMenu.ButtonStart\n");
  for (const bool one_core : {false, true})
    alone(one_core ? "desktop Cubezap, held to one core" : "desktop Cubezap", "desktop",
          {"--injector", "none", "--script", cubezap.string()}, "scene loaded: Cubezap", one_core);
}

// --- the mini-game's frame: in memory, and in a window ---

constexpr float kFrame_s = 1.0f / 60.0f;
constexpr int kWidth_px = 1280;
constexpr int kHeight_px = 720;
constexpr int kWarmUpFrames = 20;
constexpr int kTimedFrames = 240;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

// Draws `list`; the window draws and presents it.
struct Drawer {
  std::function<void(const DrawList&)> draw;
  TextMeasurer* text = nullptr;
};

// This thread's CPU time, milliseconds: the X server's work on a present is not in it.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct FrameTimes {
  std::vector<double> wall_ms, cpu_ms;
};

// Draw-and-present times of the frames, milliseconds: bench_cubezap's field of `blocks` blocks
// with a quarter of them shot.
FrameTimes cubezap_draw_ms(int blocks, const Drawer& drawer) {
  MemoryPreferences prefs;
  Box2DPhysics physics_2d;
  BulletPhysics physics_3d;
  Platform services;
  services.prefs = &prefs;
  services.physics = &physics_2d;
  services.physics_3d = &physics_3d;
  services.text_measurer = drawer.text;
  HeadlessWindow window({kWidth_px, kHeight_px});  // the camera's viewport
  services.window = &window;
  ScopedPlatform scoped(services);
  FrameTimes times;
  Runtime rt;
  Random::seed(Random::kDefaultSeed);  // the runtime's generator: made with it
  rt.set_physics_step(step_physics);
  const cubezap::Field field = cubezap::build_field(rt);
  cubezap::build_camera(rt);
  rt.step(kFrame_s);
  SpawnCube& spawner = *field.spawner;
  spawner._spawnOverTime = FloatCurve::linear({{0, 0}});
  CubezapManager::RestartGame();
  const int shot = blocks / 4;
  std::vector<Cube*> cubes;
  for (int i = 0; i < blocks + shot; ++i) {
    GameObject& b = spawner.target.instantiate(rt, &spawner.game_object());
    set_world_position(b, {3.0f + 4.3f * static_cast<float>(i % 7),
                           2.5f + 4.5f * static_cast<float>(i / 7), 0.0f});
    b.transform().local_scale = {static_cast<float>(Random::range_inclusive(1, 4)),
                                 static_cast<float>(Random::range_inclusive(1, 4)),
                                 static_cast<float>(Random::range_inclusive(1, 4))};
    cubes.push_back(b.get_component<Cube>());
  }
  rt.step(kFrame_s);
  for (int i = 0; i < shot; ++i) cubes[static_cast<size_t>(i)]->CubeHit();
  DrawList list;
  for (int frame = 0; frame < kWarmUpFrames + kTimedFrames; ++frame) {
    rt.step(kFrame_s);
    paint_scene(rt, list, *drawer.text);
    const Clock::time_point start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    drawer.draw(list);
    if (frame < kWarmUpFrames) continue;
    times.wall_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.cpu_ms.push_back(thread_cpu_ms() - cpu_start);
  }
  return times;
}

void print_frames(const char* what, const std::string& renderer, const FrameTimes& t) {
  std::printf("  %-44s %-9s p50 %6.2f ms p99 %6.2f ms | its CPU p50 %6.2f ms p99 %6.2f ms\n", what,
              renderer.c_str(), percentile(t.wall_ms, 0.5), percentile(t.wall_ms, 0.99),
              percentile(t.cpu_ms, 0.5), percentile(t.cpu_ms, 0.99));
  std::fflush(stdout);
}

void cubezap_table() {
  constexpr int kBlocks = 1000;
  std::printf("\nThe mini-game's frame at %d blocks (%d shot), drawing and presenting:\n", kBlocks,
              kBlocks / 4);
  {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth_px, kHeight_px, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Result<std::string> font = find_font_file();
    auto text =
        font ? SdlText::open(renderer, *font) : Result<std::unique_ptr<SdlText>>(font.error());
    if (!text) {
      ++rows_failed;
      std::printf("  FAILED: cannot draw: %s\n", text.message().c_str());
      return;
    }
    SdlPictures pictures(renderer, find_assets_dir());
    SdlDrawListRenderer drawer(renderer, **text, pictures, surface);
    print_frames("in memory (as bench_cubezap draws it)", "software",
                 cubezap_draw_ms(kBlocks, {[&](const DrawList& l) {
                                             drawer.draw(l, theme::kBackground);
                                             (*text)->end_frame();
                                           },
                                           text->get()}));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  for (const SdlRenderer kind : {SdlRenderer::Automatic, SdlRenderer::Accelerated}) {
    SdlWindowConfig config;
    config.size = {kWidth_px, kHeight_px};
    config.renderer = kind;
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
    if (!opened) {
      ++rows_failed;
      std::printf("  FAILED: no window: %s\n", opened.message().c_str());
      continue;
    }
    SdlWindow& w = **opened;
    const Resolution size = w.size_px();
    const std::string what = std::string("in a ") + std::to_string(size.width_px) + "x" +
                             std::to_string(size.height_px) + " window, " +
                             (kind == SdlRenderer::Automatic ? "as it picks" : "OpenGL asked for");
    print_frames(what.c_str(), w.renderer_name(),
                 cubezap_draw_ms(kBlocks, {[&](const DrawList& l) {
                                             w.draw(l);
                                             SDL_PumpEvents();
                                           },
                                           &w.text_measurer()}));
  }
}

}  // namespace
}  // namespace tiltaim

int main(int argc, char** argv) {
  using namespace tiltaim;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--binary") == 0 && i + 1 < argc) {
      ::setenv("TILTAIM_BINARY", argv[++i], 1);
    } else {
      std::fprintf(stderr, "usage: %s [--binary PATH_OF_TILTAIM]\n", argv[0]);
      return 2;
    }
  }
  if (!std::getenv("TILTAIM_BINARY")) ::setenv("TILTAIM_BINARY", TILTAIM_BINARY_PATH, 1);
  std::unique_ptr<XvfbServer> server;
  if (const char* d = std::getenv("DISPLAY"); !d || !*d) {
    server = std::make_unique<XvfbServer>(1920, 1080, std::vector<std::string>{"-dpi", "96"});
    if (server->display().empty()) {
      std::fprintf(stderr, "FAIL bench_window_cpu: no X display and no Xvfb (%s)\n",
                   server->error().c_str());
      return 1;
    }
    ::setenv("DISPLAY", server->display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  set_build_role(BuildRole::Desktop);
  program_table();
  // One core, as bench_cubezap; llvmpipe draws in the calling thread.
  ::setenv("LP_NUM_THREADS", "0", 1);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  sched_setaffinity(0, sizeof one, &one);
  cubezap_table();
  if (rows_failed) {
    std::fprintf(stderr, "FAIL bench_window_cpu: %d rows without figures\n", rows_failed);
    return 1;
  }
  return 0;
}
