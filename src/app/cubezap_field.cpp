#include <memory>

#include "app/cubezap_scene.h"
#include "core/game_object.h"
#include "core/physics/box_collider_2d.h"
#include "core/physics/rigidbody_2d.h"
#include "core/render/camera.h"
#include "core/render/mesh_renderer.h"
#include "core/render/particle_system.h"
#include "core/render/world_painter.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/theme.h"
#include "minigame/cube.h"
#include "minigame/cubezap_manager.h"
#include "minigame/game_over.h"
#include "minigame/particle_system_auto_destroy.h"
#include "minigame/rotate.h"
#include "minigame/scoring.h"
#include "minigame/spawn_cube.h"
#include "minigame/triangle_explosion.h"

namespace tiltaim::cubezap {
namespace {

// Warm surface colours for the blocks, in turn; the tint (white to black) multiplies them, and
// each keeps a full red channel so the red of the block that ended the game shows as red.
constexpr Colour kBackWallColour{0.20f, 0.24f, 0.33f, 1.0f};

constexpr Colour kBlockColours[] = {
    {1.0f, 0.62f, 0.22f, 1.0f},  // orange
    {1.0f, 0.86f, 0.30f, 1.0f},  // yellow
    {1.0f, 0.45f, 0.62f, 1.0f},  // pink
    {1.0f, 0.52f, 0.40f, 1.0f},  // coral
    {1.0f, 0.60f, 0.95f, 1.0f},  // orchid
    {1.0f, 0.95f, 0.85f, 1.0f},  // ivory
};

std::shared_ptr<Material> material(Colour base, Colour tint = {}) {
  auto m = std::make_shared<Material>();
  m->base = base;
  m->colour = tint;
  return m;
}

// A box-shaped scene object: `size_wu` is its scale (the unit cube's edges), `at_wu` its centre.
GameObject& add_box(GameObject& parent, const char* name, Vec3 at_wu, Vec3 size_wu,
                    std::shared_ptr<Material> look) {
  GameObject& o = parent.create_child(name);
  o.transform().local_position = at_wu;
  o.transform().local_scale = size_wu;
  o.add_component<MeshFilter>().mesh = unit_cube_mesh();
  auto& renderer = o.add_component<MeshRenderer>();
  renderer.materials.push_back(std::move(look));
  // The field's boxes never move, and the camera looks into the room they make.
  renderer.is_static = true;
  return o;
}

// A flat ring in the xy plane, its front towards -z (the camera), outer radius 0.5 wu.
std::shared_ptr<const Mesh> ring_mesh() {
  static const std::shared_ptr<const Mesh> ring = [] {
    auto m = std::make_shared<Mesh>();
    m->submeshes.emplace_back();
    constexpr int kSegments = 24;
    constexpr float kInner = 0.36f, kOuter = 0.5f;
    for (int i = 0; i <= kSegments; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSegments;
      const Vec3 dir{std::cos(a), std::sin(a), 0.0f};
      m->vertices.push_back(dir * kInner);
      m->vertices.push_back(dir * kOuter);
      m->normals.insert(m->normals.end(), 2, Vec3{0, 0, -1});
      m->uvs.insert(m->uvs.end(), 2, Vec2{});
    }
    for (int i = 0; i < kSegments; ++i) {
      const int in0 = 2 * i, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
      // Counter-clockwise as seen from +z, so cross(b - a, c - a) points to -z.
      for (int v : {in0, in1, out0, out0, in1, out1}) m->submeshes[0].push_back(v);
    }
    return m;
  }();
  return ring;
}

// The impact ring bursts open and closes again in 0.45 s.
std::shared_ptr<const AnimatorController> impact_controller() {
  static const auto controller = [] {
    auto burst = std::make_shared<AnimationClip>("ImpactBurst");
    burst->track(".", AnimatedProperty::LocalScale)
        .key(0.0f, Vec3{0.3f, 0.3f, 0.3f})
        .key(0.12f, Vec3{2.2f, 2.2f, 2.2f})
        .key(0.45f, Vec3{0.0f, 0.0f, 0.0f});
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Burst", burst);
    return c;
  }();
  return controller;
}

}  // namespace

FloatCurve spawn_curve() {
  return FloatCurve::smooth({{0, 1.0f}, {60, 2.2f}, {180, 4.0f}, {360, 7.0f}, {600, 10.0f}});
}

FloatCurve wave_duration_curve() {
  return FloatCurve::smooth({{0, 3.5f}, {60, 3.0f}, {180, 2.4f}, {360, 1.8f}, {600, 1.4f}});
}

namespace {

// Successive blocks of a runtime take the colours in turn.
struct BlockColourTurn {
  size_t next = 0;
};

}  // namespace

ObjectTemplate block_template() {
  return ObjectTemplate("Block", [](GameObject& block) {
    size_t& next_colour = block.runtime().state<BlockColourTurn>().next;
    block.add_component<Rigidbody2D>();
    auto& box = block.add_component<BoxCollider2D>();
    box.friction = 0.5f;
    block.add_component<MeshFilter>().mesh = unit_cube_mesh();
    block.add_component<MeshRenderer>().materials.push_back(
        material(kBlockColours[next_colour++ % std::size(kBlockColours)]));
    block.add_component<TriangleExplosion>();
    block.add_component<Cube>();
  });
}

ObjectTemplate impact_effect_template() {
  return ObjectTemplate("Impact", [](GameObject& impact) {
    impact.add_component<MeshFilter>().mesh = ring_mesh();
    impact.add_component<MeshRenderer>().materials.push_back(material({1.0f, 0.85f, 0.35f, 0.9f}));
    impact.add_component<Animator>().set_controller(impact_controller());
    impact.add_component<Rotate>().speed = 540.0f;
    GameObject& sparks = impact.create_child("Sparks");
    auto& ps = sparks.add_component<ParticleSystem>();
    ps.emission.burst = 18;
    ps.emission.speed_min_wu_s = 3.0f;
    ps.emission.speed_max_wu_s = 9.0f;
    ps.emission.size_start_wu = 0.3f;
    sparks.add_component<ParticleSystemAutoDestroy>();
  });
}

Field build_field(Runtime& runtime) {
  Field field;
  GameObject& root = runtime.create_object("CubezapField");
  field.root = Ref<GameObject>(&root);

  GameObject& manager = root.create_child("GameManager");
  manager.add_component<CubezapManager>();
  manager.add_component<Scoring>();

  const float centre_x = kFieldWidth_wu * 0.5f;
  const auto stone = material({0.36f, 0.40f, 0.50f, 1.0f});
  add_box(root, "Floor", {centre_x, -1.0f, 0.0f}, {kFieldWidth_wu + 4.0f, 2.0f, 8.0f}, stone)
      .add_component<BoxCollider2D>();
  for (float x : {-0.5f, kFieldWidth_wu + 0.5f})
    add_box(root, "Wall", {x, kWallHeight_wu * 0.5f, 0.0f}, {1.0f, kWallHeight_wu, 8.0f}, stone)
        .add_component<BoxCollider2D>();
  // The back wall is the camera's background (build_camera): one flat face that fills the
  // picture costs a whole screen of triangle filling in the software renderer.

  const float zone_height = kLossZoneTop_wu - kLossZoneBottom_wu;
  GameObject& zone = root.create_child("LossZone");
  zone.transform().local_position = {centre_x, kLossZoneBottom_wu + zone_height * 0.5f, 0.0f};
  auto& zone_box = zone.add_component<BoxCollider2D>();
  zone_box.size_wu = {kFieldWidth_wu, zone_height};
  zone_box.kind = ColliderKind::Trigger;
  zone.add_component<GameOver>();
  // Its mark: a red band on the back wall.
  add_box(zone, "Band", {0.0f, 0.0f, 3.95f}, {kFieldWidth_wu, zone_height, 0.05f},
          material({0.55f, 0.13f, 0.16f, 1.0f}));
  field.loss_zone = Ref<GameObject>(&zone);

  GameObject& spawner_object = root.create_child("Spawner");
  spawner_object.transform().local_position = {centre_x, kSpawnHeight_wu, 0.0f};
  auto& area = spawner_object.add_component<BoxCollider2D>();
  area.size_wu = {kSpawnLineWidth_wu, 0.5f};
  area.kind = ColliderKind::Trigger;
  auto& spawner = spawner_object.add_component<SpawnCube>();
  spawner.target = block_template();
  spawner._spawnOverTime = spawn_curve();
  spawner._waveDurationOverTime = wave_duration_curve();
  field.spawner = Ref<SpawnCube>(&spawner);
  return field;
}

GameObject& build_camera(Runtime& runtime) {
  GameObject& camera_object = runtime.create_object("MainCamera");
  camera_object.transform().local_position = {kCameraX_wu, kCameraY_wu, kCameraZ_wu};
  auto& camera = camera_object.add_component<Camera>();
  camera.field_of_view_deg = kCameraFieldOfView_deg;
  // The field's back wall, facing the camera: it lies behind everything, fills the picture and
  // is lit the same everywhere.
  auto& painter = camera_object.add_component<WorldPainter>();
  camera.background = painter.lit(kBackWallColour, {0.0f, 0.0f, -1.0f});
  // Around the field's part of the window (the scene's heads-up display row): the desktop's
  // own background, under the display's cards.
  painter.surround = theme::kBackground;
  return camera_object;
}

}  // namespace tiltaim::cubezap
