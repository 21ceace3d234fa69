// Whether every presented picture of the mini-game moves: the gaps between presented pictures
// that show the world moved, at 60 and 144 frames a second, over a minute of play.
//
// The "Cubezap" field as the scene builds it, with its camera, the Box2D field physics and the
// Bullet fragment physics at the fixed step, runs for 60 s of simulated clock: each frame is
// Runtime::step with the frame's length (exactly 1/fps, or 1/fps plus a uniform timer jitter of
// up to ±1 ms in the second table), then paint_scene records the frame's picture at 1280x720 as
// the window would present it. A picture "moved" when the window positions of the world's moving
// triangles (everything after the room's static layer; colours do not count, since a block's
// tint darkens every frame as it comes to rest) differ from the last presented picture's.
//
// The player: the waves as the scene sets them; every 0.4 s the lowest block that still moves is
// shot (it breaks into flying fragments and scores); a lost game starts again at once. So blocks
// fall and fragments fly for the whole minute.
//
// A frame is "in motion" when a body the camera shows (a block not yet stone, or a fragment
// inside the room) moves faster than 0.05 wu/s at its end: there the picture ought to move. Figures
// per frame rate: frames in motion, how many of them repeated the last picture, and the gaps
// between successive moved pictures inside stretches of motion (p50, p99, max, and how many
// exceed 1.5 frames: the goal is none).
//
// Options: --seconds S plays S seconds (default 60), --fps N measures that rate only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/cubezap_scene.h"
#include "core/game_object.h"
#include "core/physics/live_list.h"
#include "core/physics/physics_step.h"
#include "core/physics/rigidbody_2d.h"
#include "core/physics/rigidbody_3d.h"
#include "core/platform.h"
#include "core/random.h"
#include "core/render/camera.h"
#include "core/runtime.h"
#include "core/ui/draw_list.h"
#include "core/ui/painter.h"
#include "core/world_transform.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/spawn_cube.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"
#include "platform/headless/headless_window.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

constexpr Resolution kWindow{1280, 720};
constexpr float kShotEvery_s = 0.4f;
constexpr float kMovingSpeed_wu_s = 0.05f;

// FNV-1a over the window positions of the moving part of the picture.
std::uint64_t moving_picture_hash(const DrawList& list) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  const CommandRange layer = list.static_layer();
  for (size_t i = layer.first + layer.count; i < list.commands().size(); ++i)
    if (const auto* t = std::get_if<TrianglesCommand>(&list.commands()[i]))
      for (const DrawVertex& v : list.vertices_of(*t)) mix(&v.position_px, sizeof v.position_px);
  return h;
}

bool shown(const Camera& camera, Vec3 at_wu) {
  const auto p = camera.world_to_screen(at_wu);
  if (!p) return false;
  const Vec2 size = camera.viewport();
  return p->position_px.x >= 0 && p->position_px.y >= 0 && p->position_px.x <= size.x &&
         p->position_px.y <= size.y;
}

// Whether a body the camera shows moves.
bool in_motion(Runtime& rt, const Camera& camera) {
  const auto& blocks = LiveList<Rigidbody2D>::of(rt);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Rigidbody2D* rb = blocks.at(i);
    if (!rb || rb->body_type != BodyType2D::Dynamic ||
        rb->constraints() == Constraints2D::FreezeAll)
      continue;
    const Vec2 v = rb->velocity();
    if (std::hypot(v.x, v.y) > kMovingSpeed_wu_s &&
        shown(camera, world_pose(rb->game_object()).position))
      return true;
  }
  const auto& fragments = LiveList<Rigidbody3D>::of(rt);
  for (size_t i = 0; i < fragments.size(); ++i) {
    Rigidbody3D* rb = fragments.at(i);
    if (!rb) continue;
    const Vec3 v = rb->velocity();
    const Vec3 at = world_pose(rb->game_object()).position;
    // The fragments have no floor nor walls of their own: past the room's faces they fall on,
    // unseen (the room hides them).
    const bool in_room = at.y > 0.0f && at.x > 0.0f && at.x < cubezap::kFieldWidth_wu;
    if (std::sqrt(dot(v, v)) > kMovingSpeed_wu_s && in_room && shown(camera, at)) return true;
  }
  return false;
}

// The lowest block that still moves, or nullptr.
Cube* lowest_moving_block(SpawnCube& spawner) {
  Cube* best = nullptr;
  float lowest = 1e9f;
  GameObject& parent = spawner.game_object();
  for (size_t i = 0; i < parent.child_count(); ++i) {
    GameObject& block = parent.child(i);
    Cube* cube = block.get_component<Cube>();
    if (!cube || cube->locked() || block.destroy_requested()) continue;
    const float y = world_pose(block).position.y;
    if (y < lowest && y < cubezap::kSpawnHeight_wu - 1.0f) {
      lowest = y;
      best = cube;
    }
  }
  return best;
}

struct Figures {
  int frames = 0, in_motion = 0, repeated = 0, games = 1;
  std::vector<double> gaps_ms;  // between moved pictures inside stretches of motion
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

Figures play(int fps, double seconds, float jitter_s) {
  MemoryPreferences prefs;
  Box2DPhysics physics_2d;
  BulletPhysics physics_3d;
  HeadlessWindow window(kWindow);
  Platform services;
  services.prefs = &prefs;
  services.physics = &physics_2d;
  services.physics_3d = &physics_3d;
  services.window = &window;
  ScopedPlatform scoped(services);
  Figures f;
  Runtime rt;
  Random::seed(Random::kDefaultSeed);
  rt.set_physics_step(step_physics);
  const cubezap::Field field = cubezap::build_field(rt);
  cubezap::build_camera(rt);
  const float frame_s = 1.0f / static_cast<float>(fps);
  rt.step(frame_s);
  CubezapManager::RestartGame();
  const Camera& camera = *Camera::main();

  // The jitter's own generator, so the game's draws are those of the steady table.
  std::uint64_t jitter_state = 0x9e3779b97f4a7c15ull;
  const auto jitter = [&] {
    jitter_state = jitter_state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(jitter_state >> 11) / 9007199254740992.0;  // [0, 1)
    return static_cast<float>((u * 2.0 - 1.0) * jitter_s);
  };

  DrawList list;
  std::uint64_t last_picture = 0;
  double now_s = 0.0, last_moved_s = -1.0, next_shot_s = kShotEvery_s;
  bool stretch = false;  // the previous frame was in motion
  while (now_s < seconds) {
    const float dt = frame_s + jitter();
    rt.step(dt);
    now_s += dt;
    if (CubezapManager::CurrentGameStatus() != CubezapManager::Status::InGame) {
      CubezapManager::RestartGame();
      ++f.games;
    }
    if (now_s >= next_shot_s) {
      next_shot_s += kShotEvery_s;
      if (Cube* target = lowest_moving_block(*field.spawner)) target->CubeHit();
    }
    paint_scene(rt, list);
    const std::uint64_t picture = moving_picture_hash(list);
    const bool moved = picture != last_picture;
    last_picture = picture;
    ++f.frames;
    const bool motion = in_motion(rt, camera);
    if (motion) {
      ++f.in_motion;
      if (!moved) ++f.repeated;
    }
    if (!motion) {
      stretch = false;
      last_moved_s = -1.0;
      continue;
    }
    if (moved) {
      if (stretch && last_moved_s >= 0.0) f.gaps_ms.push_back((now_s - last_moved_s) * 1000.0);
      last_moved_s = now_s;
    }
    stretch = true;
  }
  return f;
}

void print_row(int fps, const Figures& f) {
  const double frame_ms = 1000.0 / fps;
  int over = 0;
  for (double g : f.gaps_ms) over += g > 1.5 * frame_ms ? 1 : 0;
  std::printf("%4d fps %7d %9d %9d | %7.2f %7.2f %7.2f | %6d (%5.2f %%) | %5d\n", fps, f.frames,
              f.in_motion, f.repeated, percentile(f.gaps_ms, 0.5), percentile(f.gaps_ms, 0.99),
              f.gaps_ms.empty() ? 0.0 : *std::max_element(f.gaps_ms.begin(), f.gaps_ms.end()), over,
              f.gaps_ms.empty() ? 0.0 : 100.0 * over / static_cast<double>(f.gaps_ms.size()),
              f.games);
  std::fflush(stdout);
}

}  // namespace
}  // namespace tiltaim

int main(int argc, char** argv) {
  using namespace tiltaim;
  double seconds = 60.0;
  std::vector<int> rates = {60, 144};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc) {
      rates = {std::atoi(argv[++i])};
    } else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--fps N]\n", argv[0]);
      return 2;
    }
  }
  int failures = 0;
  for (const float jitter_ms : {0.0f, 1.0f}) {
    std::printf("%s%.0f s of Cubezap play, simulated clock, frames of 1/fps%s\n",
                jitter_ms > 0 ? "\n" : "", seconds,
                jitter_ms > 0 ? " +- up to 1 ms of timer jitter" : " exactly");
    std::printf("%8s %7s %9s %9s | %7s %7s %7s | %16s | %5s\n", "rate", "frames", "in motion",
                "repeated", "gap p50", "gap p99", "gap max", "gaps > 1.5 frames", "games");
    for (int fps : rates) {
      const Figures f = play(fps, seconds, jitter_ms / 1000.0f);
      if (f.gaps_ms.empty()) ++failures;
      print_row(fps, f);
    }
  }
  std::printf("gaps in ms between presented pictures that moved, inside stretches of motion\n");
  if (failures) {
    std::fprintf(stderr, "FAIL bench_cubezap_motion: no motion was measured\n");
    return 1;
  }
  return 0;
}
