// Frame time of the mini-game with many blocks: the "Cubezap" field as the scene builds it, the
// Box2D field physics and the Bullet fragment physics at the fixed step, every block's
// component, the world painter's flat-shaded, depth-sorted triangles and SDL's software renderer
// drawing them into a 1280x720 picture in memory (no window: a present is the display's affair).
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
// Options: --blocks N runs one count only, --broken F shoots that fraction of N only, --save
// PATH writes each case's last frame there as PNG (a "%d" in it becomes the block count), so a
// change to the drawing can be compared picture against picture.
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
  size_t fragments = 0;  // 3D bodies in flight at the end
  std::vector<double> frame_ms, step_ms, draw_ms;
};

// SDL's software renderer on a picture in memory, with the text and pictures it draws from.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlText> text;
  std::unique_ptr<SdlPictures> pictures;
  std::unique_ptr<SdlDrawListRenderer> drawer;
};

Result<Target> open_target(int width_px, int height_px) {
  Target t;
  t.surface = SDL_CreateRGBSurfaceWithFormat(0, width_px, height_px, 32, SDL_PIXELFORMAT_RGB888);
  if (!t.surface) return Error{std::string("no picture: ") + SDL_GetError()};
  t.renderer = SDL_CreateSoftwareRenderer(t.surface);
  if (!t.renderer) return Error{std::string("no software renderer: ") + SDL_GetError()};
  Result<std::string> font = find_font_file();
  if (!font) return font.error();
  auto text = SdlText::open(t.renderer, *font);
  if (!text) return text.error();
  t.text = std::move(*text);
  t.pictures = std::make_unique<SdlPictures>(t.renderer, find_assets_dir());
  t.drawer = std::make_unique<SdlDrawListRenderer>(t.renderer, *t.text, *t.pictures);
  return t;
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
  Random::seed(Random::kDefaultSeed);
  Figures f;
  f.blocks = blocks;
  {
    Runtime rt;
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
      const double draw_ms = ms_since(draw_start);
      if (frame < kWarmUpFrames) continue;
      f.step_ms.push_back(step_ms);
      f.draw_ms.push_back(draw_ms);
      f.frame_ms.push_back(step_ms + draw_ms);
    }
    f.fragments = physics_3d.body_count();
    if (!save_as.empty()) {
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

int main(int argc, char** argv) {
  using namespace tiltaim;
  std::vector<int> cases = {250, 1000, 4000};
  std::vector<float> broken = {0.1f, 0.25f};
  std::string save_as;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blocks") == 0 && i + 1 < argc) {
      cases = {std::atoi(argv[++i])};
    } else if (std::strcmp(argv[i], "--broken") == 0 && i + 1 < argc) {
      broken = {static_cast<float>(std::atof(argv[++i]))};
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      save_as = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--blocks N] [--broken FRACTION] [--save PNG_PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  const int cpu = pin_to_one_core();
  auto target = open_target(kWidth_px, kHeight_px);
  if (!target) {
    std::fprintf(stderr, "cannot draw: %s\n", target.message().c_str());
    return 1;
  }
  std::printf("Cubezap frame drawn at 1280x720 by the software renderer, %s\n",
              cpu >= 0 ? ("pinned to core " + std::to_string(cpu)).c_str() : "not pinned");
  std::printf("%7s %10s | %9s %9s | %8s %8s | %8s %8s\n", "blocks", "fragments", "frame p50",
              "frame p99", "step p50", "step p99", "draw p50", "draw p99");
  for (int blocks : cases)
    for (float fraction : broken) {
      const Figures f = run_case(blocks, fraction, *target, save_as);
      std::printf("%7d %10zu | %6.2f ms %6.2f ms | %5.2f ms %5.2f ms | %5.2f ms %5.2f ms\n",
                  f.blocks, f.fragments, percentile(f.frame_ms, 0.5), percentile(f.frame_ms, 0.99),
                  percentile(f.step_ms, 0.5), percentile(f.step_ms, 0.99),
                  percentile(f.draw_ms, 0.5), percentile(f.draw_ms, 0.99));
      std::fflush(stdout);
    }
  return 0;
}
