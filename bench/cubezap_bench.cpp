// Frame time of the mini-game with many blocks: the "Cubezap" field as the scene builds it, the
// Box2D field physics and the Bullet fragment physics at the fixed step, every block's
// component, the world painter's flat-shaded, depth-sorted triangles and SDL's software renderer
// drawing them into a 1280x720 picture in memory (no window: a present is the display's affair;
// the draw list renderer writes the opaque flat triangles into that picture as rows of pixels,
// as it does into a window's on the software renderer).
// One thread, pinned to one core.
//
// Per case: N blocks stand in columns above the floor (they fall, collide and pile up), and a
// fraction of N more (a tenth, then a quarter) are shot in the first frame, so 1.2N or 3N
// fragments (12 triangles a block) fly, collide and tumble for the whole measurement (they live
// 5 to 10 s; the measurement lasts 4 s). A player who hits three blocks a second keeps about 270
// fragments in flight. Frames are 1/60 s; after 20 warm-up frames, 240 are timed.
//
// Figures, per case: p50 and p99 of the whole frame (physics + game + draw) in milliseconds, and
// of its two parts: step (physics and game components) and draw (painting and rendering).
//
// On an X display (DISPLAY; tools/run_benchmarks.sh starts an Xvfb when there is none; without
// one the run fails unless --renderer software asks for the first table only), a second table: the
// same frames drawn by SDL's OpenGL renderer into a 1280x720 window, on Mesa's llvmpipe when there
// is no GPU, held to the calling thread (LP_NUM_THREADS=0, checked by the process's threads while
// it draws; no shader disk cache, whose writer is a thread too), each draw waiting for the GL work
// to finish (glFinish): a desktop without a GPU, on one core. The window is presented after the
// timing, untimed (the X server's copy is the display's affair, as above).
//
// Options: --blocks N runs one count only, --broken F shoots that fraction of N only, --save
// PATH writes each case's last software frame there as PNG (a "%d" in it becomes the block
// count), so a change to the drawing can be compared picture against picture, --renderer
// software|opengl draws with that one only.
#include <dirent.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include "app/cubezap_scene.h"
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

namespace tiltaim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame_s = 1.0f / 60.0f;
constexpr int kWidth_px = 1280;
constexpr int kHeight_px = 720;
constexpr int kWarmUpFrames = 20;
constexpr int kTimedFrames = 240;

double ms_since(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

struct Figures {
  int blocks = 0;
  size_t fragments = 0;              // 3D bodies in flight at the end
  std::vector<std::string> threads;  // the process's while it drew the first timed frame
  std::vector<double> frame_ms, step_ms, draw_ms;
};

// A renderer with the text and pictures it draws from: SDL's software renderer on a picture in
// memory, or SDL's OpenGL renderer in a window.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  void (*gl_finish)() = nullptr;  // OpenGL: waits until the GL work is done
  std::unique_ptr<SdlText> text;
  std::unique_ptr<SdlPictures> pictures;
  std::unique_ptr<SdlDrawListRenderer> drawer;
};

VoidResult open_drawing(Target& t) {
  Result<std::string> font = find_font_file();
  if (!font) return font.error();
  auto text = SdlText::open(t.renderer, *font);
  if (!text) return text.error();
  t.text = std::move(*text);
  t.pictures = std::make_unique<SdlPictures>(t.renderer, find_assets_dir());
  t.drawer = std::make_unique<SdlDrawListRenderer>(t.renderer, *t.text, *t.pictures, t.surface);
  return {};
}

Result<Target> open_target(int width_px, int height_px) {
  Target t;
  t.surface = SDL_CreateRGBSurfaceWithFormat(0, width_px, height_px, 32, SDL_PIXELFORMAT_RGB888);
  if (!t.surface) return Error{std::string("no picture: ") + SDL_GetError()};
  t.renderer = SDL_CreateSoftwareRenderer(t.surface);
  if (!t.renderer) return Error{std::string("no software renderer: ") + SDL_GetError()};
  if (VoidResult opened = open_drawing(t); !opened) return opened.error();
  return t;
}

Result<Target> open_gl_target(int width_px, int height_px) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Error{std::string("no X display: ") + SDL_GetError()};
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  Target t;
  t.window = SDL_CreateWindow("Cubezap bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              width_px, height_px, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!t.window) return Error{std::string("no window: ") + SDL_GetError()};
  t.renderer = SDL_CreateRenderer(t.window, -1, SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info;
  if (!t.renderer || SDL_GetRendererInfo(t.renderer, &info) != 0 ||
      std::strcmp(info.name, "opengl") != 0)
    return Error{std::string("no OpenGL renderer: ") + SDL_GetError()};
  t.gl_finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  if (!t.gl_finish) return Error{"no glFinish"};
  if (VoidResult opened = open_drawing(t); !opened) return opened.error();
  return t;
}

// The GL implementation's name (GL_RENDERER), e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
std::string gl_renderer_name() {
  using GetString = const unsigned char* (*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "unknown";
}

// The process's threads, by name.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return names;
  while (const dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    std::FILE* f = std::fopen(("/proc/self/task/" + std::string(e->d_name) + "/comm").c_str(), "r");
    char name[64] = "?";
    if (f) {
      if (std::fgets(name, sizeof name, f)) name[std::strcspn(name, "\n")] = 0;
      std::fclose(f);
    }
    names.push_back(name);
  }
  closedir(tasks);
  std::sort(names.begin(), names.end());
  return names;
}

Figures run_case(int blocks, float broken, Target& target, const std::string& save_as) {
  MemoryPreferences prefs;
  Box2DPhysics physics_2d;
  BulletPhysics physics_3d;
  Platform services;
  services.prefs = &prefs;
  services.physics = &physics_2d;
  services.physics_3d = &physics_3d;
  services.text_measurer = target.text.get();
  HeadlessWindow window({kWidth_px, kHeight_px});  // the camera's viewport
  services.window = &window;
  ScopedPlatform scoped(services);
  Figures f;
  f.blocks = blocks;
  {
    Runtime rt;
    Random::seed(Random::kDefaultSeed);
    rt.set_physics_step(step_physics);
    const cubezap::Field field = cubezap::build_field(rt);
    cubezap::build_camera(rt);
    rt.step(kFrame_s);
    SpawnCube& spawner = *field.spawner;
    spawner._spawnOverTime = FloatCurve::linear({{0, 0}});  // the bench places every block
    CubezapManager::RestartGame();

    // Columns 4 wu apart across the field, rows 4.5 wu apart upwards: blocks up to 4 wu wide
    // and tall start clear of each other.
    const int shot = static_cast<int>(static_cast<float>(blocks) * broken);
    std::vector<Cube*> cubes;
    constexpr int kColumns = 7;
    for (int i = 0; i < blocks + shot; ++i) {
      GameObject& b = spawner.target.instantiate(rt, &spawner.game_object());
      const float x = 3.0f + 4.3f * static_cast<float>(i % kColumns);
      const float y = 2.5f + 4.5f * static_cast<float>(i / kColumns);
      set_world_position(b, {x, y, 0.0f});
      b.transform().local_scale = {static_cast<float>(Random::range_inclusive(1, 4)),
                                   static_cast<float>(Random::range_inclusive(1, 4)),
                                   static_cast<float>(Random::range_inclusive(1, 4))};
      cubes.push_back(b.get_component<Cube>());
    }
    rt.step(kFrame_s);  // the blocks start
    // The lowest rows are shot: their fragments burst out in front of the blocks still falling.
    for (int i = 0; i < shot; ++i) cubes[static_cast<size_t>(i)]->CubeHit();

    DrawList list;
    for (int frame = 0; frame < kWarmUpFrames + kTimedFrames; ++frame) {
      const Clock::time_point start = Clock::now();
      rt.step(kFrame_s);
      const double step_ms = ms_since(start);
      const Clock::time_point draw_start = Clock::now();
      paint_scene(rt, list, *target.text);
      target.drawer->draw(list, theme::kBackground);
      if (target.gl_finish) target.gl_finish();
      const double draw_ms = ms_since(draw_start);
      if (target.window) {
        SDL_RenderPresent(target.renderer);
        SDL_PumpEvents();
      }
      if (frame == kWarmUpFrames) f.threads = thread_names();
      if (frame < kWarmUpFrames) continue;
      f.step_ms.push_back(step_ms);
      f.draw_ms.push_back(draw_ms);
      f.frame_ms.push_back(step_ms + draw_ms);
    }
    f.fragments = physics_3d.body_count();
    if (!save_as.empty() && target.surface) {
      char path[512];
      std::snprintf(path, sizeof path, save_as.c_str(), blocks);
      if (IMG_SavePNG(target.surface, path) != 0)
        std::fprintf(stderr, "cannot save %s: %s\n", path, IMG_GetError());
    }
  }
  return f;
}

// Pins the process to the core it runs on, so the figures are those of one core.
int pin_to_one_core() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return -1;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

}  // namespace
}  // namespace tiltaim

namespace tiltaim {
namespace {

void print_table(const char* title, const std::vector<int>& cases, const std::vector<float>& broken,
                 Target& target, const std::string& save_as,
                 std::vector<std::string>* threads = nullptr) {
  std::printf("%s\n", title);
  std::printf("%7s %10s | %9s %9s | %8s %8s | %8s %8s\n", "blocks", "fragments", "frame p50",
              "frame p99", "step p50", "step p99", "draw p50", "draw p99");
  for (int blocks : cases)
    for (float fraction : broken) {
      const Figures f = run_case(blocks, fraction, target, save_as);
      std::printf("%7d %10zu | %6.2f ms %6.2f ms | %5.2f ms %5.2f ms | %5.2f ms %5.2f ms\n",
                  f.blocks, f.fragments, percentile(f.frame_ms, 0.5), percentile(f.frame_ms, 0.99),
                  percentile(f.step_ms, 0.5), percentile(f.step_ms, 0.99),
                  percentile(f.draw_ms, 0.5), percentile(f.draw_ms, 0.99));
      std::fflush(stdout);
      if (threads && threads->empty()) *threads = f.threads;
    }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace
}  // namespace tiltaim

int main(int argc, char** argv) {
  using namespace tiltaim;
  // llvmpipe rasterises in the calling thread with no threads of its own; read when the GL
  // context is made.
  ::setenv("LP_NUM_THREADS", "0", 1);
  // Nor a thread writing compiled shaders to the disk cache: one thread in all while drawing.
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  std::vector<int> cases = {250, 1000, 4000};
  std::vector<float> broken = {0.1f, 0.25f};
  std::string save_as;
  bool software = true, opengl = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blocks") == 0 && i + 1 < argc) {
      cases = {std::atoi(argv[++i])};
    } else if (std::strcmp(argv[i], "--broken") == 0 && i + 1 < argc) {
      broken = {static_cast<float>(std::atof(argv[++i]))};
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      save_as = argv[++i];
    } else if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc &&
               (std::strcmp(argv[i + 1], "software") == 0 ||
                std::strcmp(argv[i + 1], "opengl") == 0)) {
      software = std::strcmp(argv[++i], "software") == 0;
      opengl = !software;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--blocks N] [--broken FRACTION] [--save PNG_PATH] "
                   "[--renderer software|opengl]\n",
                   argv[0]);
      return 2;
    }
  }
  const int cpu = pin_to_one_core();
  const std::string pinned =
      cpu >= 0 ? "pinned to core " + std::to_string(cpu) : std::string("not pinned");
  if (software) {
    auto target = open_target(kWidth_px, kHeight_px);
    if (!target) {
      std::fprintf(stderr, "FAIL bench_cubezap: cannot draw: %s\n", target.message().c_str());
      return 1;
    }
    print_table(("Cubezap frame drawn at 1280x720 by the software renderer, " + pinned).c_str(),
                cases, broken, *target, save_as);
  }
  if (!opengl) return 0;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr,
                 "FAIL bench_cubezap: no X display for the OpenGL table (set DISPLAY, let "
                 "tools/run_benchmarks.sh start an Xvfb, or pass --renderer software)\n");
    return 1;
  }
  const std::vector<std::string> before = thread_names();
  auto gl = open_gl_target(kWidth_px, kHeight_px);
  if (!gl) {
    std::fprintf(stderr, "FAIL bench_cubezap: cannot draw the OpenGL table on %s: %s\n", display,
                 gl.message().c_str());
    return 1;
  }
  // llvmpipe starts its rasteriser threads with the context: after one drawn frame they would
  // be there.
  DrawList probe;
  probe.add_rect({0, 0, kWidth_px, kHeight_px}, {0, 0, 0, 1});
  gl->drawer->draw(probe, theme::kBackground);
  gl->gl_finish();
  const std::vector<std::string> after_probe = thread_names();
  for (const std::string& name : after_probe)
    if (name.rfind("llvmpipe", 0) == 0) {
      std::fprintf(stderr,
                   "FAIL bench_cubezap: llvmpipe draws in threads of its own (%s), so the OpenGL "
                   "table's figures would not be those of one core\n",
                   joined(after_probe).c_str());
      return 1;
    }
  std::vector<std::string> drawing;
  print_table(("\nThe same frames drawn by SDL's OpenGL renderer (" + gl_renderer_name() +
               ", LP_NUM_THREADS=0) into a 1280x720 window on " + display +
               ", draw including glFinish, " + pinned)
                  .c_str(),
              cases, broken, *gl, "", &drawing);
  std::printf("threads before the window: %zu (%s); while drawing: %zu (%s)\n", before.size(),
              joined(before).c_str(), drawing.size(), joined(drawing).c_str());
  return 0;
}
