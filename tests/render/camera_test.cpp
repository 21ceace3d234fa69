// The perspective camera: pixels and world points map back and forth through the view, and the
// main camera is the first active one.
#include <gtest/gtest.h>

#include "core/render/camera.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

TEST(Camera, APixelAtADepthComesBackToThatPixelAndTheCentreLooksStraightAhead) {
  Runtime rt;
  GameObject& o = rt.create_object("camera");
  o.transform().local_position = {16, 9, -26};
  auto& camera = o.add_component<Camera>();
  camera.field_of_view_deg = 40.0f;
  camera.viewport_px = {1280, 720};
  EXPECT_EQ(Camera::main(), &camera);

  const Vec3 centre = camera.screen_to_world({640, 360}, 26.0f);
  EXPECT_NEAR(centre.x, 16.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 9.0f, 1e-4f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
  // The top edge at depth 26 is tan(20°) × 26 above the centre; pixels run downwards.
  EXPECT_NEAR(camera.screen_to_world({640, 0}, 26.0f).y, 9.0f + 9.4632f, 1e-3f);
  for (const Vec2 px : {Vec2{0, 0}, Vec2{1280, 720}, Vec2{100, 650}}) {
    const Vec3 world = camera.screen_to_world(px, 21.0f);
    const auto back = camera.world_to_screen(world);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->position_px.x, px.x, 1e-2f);
    EXPECT_NEAR(back->position_px.y, px.y, 1e-2f);
    EXPECT_NEAR(back->depth_wu, 21.0f, 1e-3f);
  }
  EXPECT_FALSE(camera.world_to_screen({16, 9, -30})) << "behind the camera";

  o.set_active(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// A camera that fills the lower two thirds of the window: its picture has that part's shape and
// place, in window pixels, and the world painter draws nothing of the world beyond it.
TEST(Camera, APictureInAPartOfTheWindowKeepsItsShapeAndPlace) {
  Runtime rt;
  GameObject& o = rt.create_object("camera");
  o.transform().local_position = {16, 9, -26};
  auto& camera = o.add_component<Camera>();
  camera.field_of_view_deg = 40.0f;
  camera.viewport_px = {1200, 900};
  camera.rect = {0.0f, 1.0f / 3.0f, 1.0f, 2.0f / 3.0f};  // 1200 x 600 from y = 300
  const Camera::View view = camera.view();
  EXPECT_NEAR(view.origin_px.y, 300.0f, 1e-3f);
  EXPECT_NEAR(view.viewport_px.y, 600.0f, 1e-3f);
  EXPECT_NEAR(view.half_width / view.half_height, 2.0f, 1e-5f);
  const Vec3 centre = camera.screen_to_world({600, 600}, 26.0f);
  EXPECT_NEAR(centre.x, 16.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 9.0f, 1e-4f);
  EXPECT_NEAR(camera.screen_to_world({600, 300}, 26.0f).y, 9.0f + 9.4632f, 1e-3f)
      << "the field of view spans the part's height";
  for (const Vec2 px : {Vec2{0, 300}, Vec2{1200, 900}, Vec2{100, 650}}) {
    const auto back = camera.world_to_screen(camera.screen_to_world(px, 21.0f));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->position_px.x, px.x, 1e-2f);
    EXPECT_NEAR(back->position_px.y, px.y, 1e-2f);
  }
}

}  // namespace
}  // namespace tiltaim
