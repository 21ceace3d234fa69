// The world painter: what the camera sees becomes one triangle command, front faces only,
// sorted far to near, lit from the light's side; hidden renderers and things behind the camera
// draw nothing, and so do triangles wholly beyond an edge of the picture; a two-sided triangle
// shows from either side. The room (static meshes) comes first, with the background, as the
// draw list's static layer, and hides what lies wholly behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "core/physics/step_blend.h"
#include "core/render/camera.h"
#include "core/render/mesh_renderer.h"
#include "core/render/world_painter.h"
#include "core/runtime.h"
#include "core/ui/painter.h"

namespace tiltaim {
namespace {

class WorldPainterTest : public ::testing::Test {
 protected:
  Runtime rt;
  GameObject& eye = rt.create_object("camera");
  Camera& camera = eye.add_component<Camera>();
  WorldPainter& painter = eye.add_component<WorldPainter>();
  DrawList list;

  WorldPainterTest() {
    eye.transform().local_position = {0, 0, -10};
    camera.viewport_px = {800, 600};
  }
  MeshRenderer& add(std::shared_ptr<const Mesh> mesh, Vec3 at, Colour base) {
    GameObject& o = rt.create_object("thing");
    o.transform().local_position = at;
    o.add_component<MeshFilter>().mesh = std::move(mesh);
    auto& r = o.add_component<MeshRenderer>();
    r.material().base = base;
    return r;
  }
  std::span<const DrawVertex> triangles() {
    paint_scene(rt, list);
    for (const DrawCommand& c : list.commands())
      if (const auto* t = std::get_if<TrianglesCommand>(&c)) return list.vertices_of(*t);
    return {};
  }
};

TEST_F(WorldPainterTest, AFrontOnCubeShowsOneFaceLitAndABoxFurtherBackDrawsFirst) {
  add(unit_cube_mesh(), {0, 0, 0}, {1, 0, 0, 1});
  auto verts = triangles();
  ASSERT_EQ(verts.size(), 6u) << "seen straight on, only the front face's two triangles";
  EXPECT_GT(verts[0].colour.r, 0.8f) << "the front face is lit";
  EXPECT_LT(verts[0].colour.g, 0.2f) << "red stays red: green gets only the sheen";

  add(unit_cube_mesh(), {3, 2, 8}, {0, 0, 1, 1});
  verts = triangles();
  ASSERT_GT(verts.size(), 6u);
  EXPECT_GT(verts.front().colour.b, verts.front().colour.r) << "the far blue box first";
  EXPECT_GT(verts.back().colour.r, verts.back().colour.b) << "the near red box last";
}

TEST_F(WorldPainterTest, ATwoSidedTriangleShowsFromBothSidesAndHiddenThingsDrawNothing) {
  auto tri = std::make_shared<Mesh>();
  tri->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri->submeshes = {{0, 1, 2, 2, 1, 0}};
  MeshRenderer& r = add(tri, {0, 0, 0}, {1, 1, 1, 1});
  EXPECT_EQ(triangles().size(), 3u);
  r.game_object().transform().local_rotation = Quat::angle_axis(180, {0, 1, 0});
  EXPECT_EQ(triangles().size(), 3u) << "turned round, the other winding faces the camera";
  r.set_enabled(false);
  EXPECT_EQ(triangles().size(), 0u);
  r.set_enabled(true);
  r.game_object().transform().local_position = {0, 0, -20};
  EXPECT_EQ(triangles().size(), 0u) << "behind the camera";
  // Above the picture: the camera sees about 4 units up from its axis at 10 units' distance.
  r.game_object().transform().local_position = {0, 8, 0};
  EXPECT_EQ(triangles().size(), 0u) << "beyond the top edge";
  // A triangle whose corners all lie outside but which crosses the picture still shows.
  tri->vertices = {{-30, -1, 0}, {30, -1, 0}, {0, 30, 0}};
  r.game_object().transform().local_position = {0, 0, 0};
  EXPECT_EQ(triangles().size(), 3u) << "across the picture";
}

// Boxes whose nearest edge lies a little inside or outside one edge of the picture: a box is
// drawn exactly when some of it shows, however large, flat or far off it is.
TEST_F(WorldPainterTest, ABoxJustInsideAnEdgeShowsAndOneJustBeyondItDoesNot) {
  struct Case {
    const char* name;
    Vec3 scale;
    Vec2 side;  // the edge: (1, 0) right, (-1, 0) left, (0, 1) top, (0, -1) bottom
  };
  const Case cases[] = {
      {"unit cube, right", {1, 1, 1}, {1, 0}},   {"unit cube, left", {1, 1, 1}, {-1, 0}},
      {"unit cube, top", {1, 1, 1}, {0, 1}},     {"unit cube, bottom", {1, 1, 1}, {0, -1}},
      {"wide slab, right", {12, 1, 4}, {1, 0}},  {"tall column, top", {1, 12, 4}, {0, 1}},
      {"deep bar, bottom", {2, 2, 12}, {0, -1}}, {"far block, left", {3, 3, 3}, {-1, 0}},
  };
  MeshRenderer& r = add(unit_cube_mesh(), {0, 0, 0}, {1, 1, 1, 1});
  Transform& t = r.game_object().transform();
  const Camera::View view = camera.view();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float z = c.side.x < 0 ? 25.0f : 0.0f;  // the far block stands further off
    // The edge furthest from the camera reaches furthest into the picture: at its depth the
    // picture is widest.
    const float depth = z + 10.0f + c.scale.z * 0.5f;
    const Vec2 half{c.scale.x * 0.5f, c.scale.y * 0.5f};
    for (const float inside : {0.05f, -0.05f}) {
      const Vec2 edge{view.half_width * depth, view.half_height * depth};
      t.local_scale = c.scale;
      t.local_position = {c.side.x * (edge.x + half.x - inside),
                          c.side.y * (edge.y + half.y - inside), z};
      if (inside > 0)
        EXPECT_GT(triangles().size(), 0u) << "its edge just inside the picture";
      else
        EXPECT_EQ(triangles().size(), 0u) << "its edge just beyond the picture";
    }
  }
}

// A wall across the view, 8 wide and 20 high, its front at z = 9.5, in front of the camera at
// z = -10; blocks before, across, behind and beside it.
TEST_F(WorldPainterTest, TheRoomIsTheStaticLayerAndHidesOnlyWhatLiesWhollyBehindIt) {
  MeshRenderer& wall = add(unit_cube_mesh(), {0, 0, 10}, {0.5f, 0.5f, 0.5f, 1});
  wall.game_object().transform().local_scale = {8, 20, 1};
  wall.is_static = true;
  MeshRenderer& block = add(unit_cube_mesh(), {0, 0, 0}, {1, 0, 0, 1});

  paint_scene(rt, list);
  const CommandRange layer = list.static_layer();
  ASSERT_EQ(layer.first, 0u);
  ASSERT_EQ(layer.count, 2u) << "the background and the wall";
  EXPECT_EQ(std::get<RectCommand>(list.commands()[0]).colour, camera.background);
  EXPECT_EQ(list.vertices_of(std::get<TrianglesCommand>(list.commands()[1])).size(), 6u)
      << "the wall's front face";
  ASSERT_EQ(list.commands().size(), 3u);
  const auto after_layer = [&] {
    paint_scene(rt, list);
    const auto* t = std::get_if<TrianglesCommand>(&list.commands().back());
    return list.static_layer().count < list.commands().size() && t ? list.vertices_of(*t).size()
                                                                   : size_t{0};
  };
  struct Case {
    const char* name;
    Vec3 at;
    size_t vertices;  // drawn after the layer
  };
  const Case cases[] = {
      {"in front of the wall", {0, 0, 0}, 6},
      {"across its face: the front and the sides that cross it", {0, 1.5f, 9.5f}, 12},
      {"wholly behind it", {0, 0, 15}, 0},
      {"behind its plane, beside it on the picture", {8, 0, 15}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    block.game_object().transform().local_position = c.at;
    EXPECT_EQ(after_layer(), c.vertices);
  }
}

// A body's object is drawn between its last two physics states at the frame's fraction.
TEST_F(WorldPainterTest, AnObjectMovedByTheLastStepIsDrawnAtTheFramesFractionOfThatMove) {
  MeshRenderer& box = add(unit_cube_mesh(), {0, 0, 0}, {1, 1, 1, 1});
  GameObject& object = box.game_object();
  rt.step(0.025f);  // one fixed step of 0.02 s, then a quarter of the next
  ASSERT_EQ(rt.time().fixed_step_count, 1);
  ASSERT_NEAR(rt.time().fixed_fraction, 0.25f, 1e-4f);
  StepBlend blend;
  Transform before = object.transform();
  object.transform().local_position = {2, 0, 0};
  blend.record(before, object.transform(), rt.time().fixed_step_count);
  object.set_step_blend(&blend);

  // The right edge of the picture of a box right of the eye: its front face's (z = -0.5).
  const auto right_px = [&] {
    float right = -1.0f;
    for (const DrawVertex& v : triangles()) right = std::max(right, v.position_px.x);
    return right;
  };
  const auto edge_px = [&](float centre_x) {
    return camera.world_to_screen({centre_x + 0.5f, 0, -0.5f})->position_px.x;
  };
  EXPECT_NEAR(right_px(), edge_px(0.5f), 0.01f) << "a quarter of the way to x = 2";
  rt.step(0.01f);
  EXPECT_NEAR(right_px(), edge_px(1.5f), 0.01f)
      << "three quarters of the way in the next frame, with no step between";
  rt.step(0.01f);  // a step the blend did not see: drawn where the object is
  EXPECT_NEAR(right_px(), edge_px(2.0f), 0.01f);
  object.set_step_blend(nullptr);
}

// With the picture in a part of the window, the window around it gets the surround colour and
// the world, room and all, is drawn inside a clip of the part only.
TEST_F(WorldPainterTest, APictureInAPartOfTheWindowIsClippedToItWithTheSurroundAround) {
  camera.rect = {0.0f, 0.25f, 1.0f, 0.75f};  // 800 x 450 from y = 150
  painter.surround = {0.1f, 0.2f, 0.3f, 1.0f};
  add(unit_cube_mesh(), {0, 2.5f, 0}, {1, 0, 0, 1}).is_static = true;  // across the top edge
  add(unit_cube_mesh(), {0, -2.7f, 0}, {0, 1, 0, 1});                  // across the bottom
  paint_scene(rt, list);
  const auto& commands = list.commands();
  ASSERT_GE(commands.size(), 4u);
  const auto* surround = std::get_if<RectCommand>(&commands[0]);
  ASSERT_TRUE(surround);
  EXPECT_EQ(surround->rect, (WindowRect{0, 0, 800, 600}));
  EXPECT_EQ(surround->colour, painter.surround);
  const WindowRect part{0, 150, 800, 450};
  int clipped = 0, open = 0;
  for (const DrawCommand& c : commands) {
    if (const auto* push = std::get_if<ClipPushCommand>(&c)) {
      EXPECT_EQ(push->rect, part);
      ++open;
    } else if (std::holds_alternative<ClipPopCommand>(c)) {
      --open;
    } else if (std::holds_alternative<TrianglesCommand>(c)) {
      EXPECT_EQ(open, 1) << "world triangles only inside the part's clip";
      ++clipped;
    } else if (const auto* rect = std::get_if<RectCommand>(&c); rect && rect != surround) {
      EXPECT_EQ(rect->rect, part) << "the background fills the part";
    }
  }
  EXPECT_EQ(clipped, 2) << "the room's layer and the rest";
  EXPECT_EQ(open, 0);
}

}  // namespace
}  // namespace tiltaim
