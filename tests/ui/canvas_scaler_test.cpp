// Fitting each role's reference canvas to the window sizes it meets, and the canvas-to-window
// transform both ways.
#include "core/ui/canvas_scaler.h"

#include "core/ui/canvas.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/theme.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

// The fixture supplies the runtime, canvas_object and its canvas that the cases below resize.
class CanvasScalerTest : public UiFixture {};

TEST_F(CanvasScalerTest, EachRoleKeepsItsWholeReferenceInsideEveryWindow) {
  struct Case {
    BuildRole role;
    Resolution window;
    Vec2 expected_canvas;
  };
  // The smaller of the two window-to-reference ratios has to win. For Desktop at 1280 x 1024 they
  // are 1280/1920 = 0.667 and 1024/1080 = 0.948; scaling by 0.667 gives a canvas of 1920 x 1536,
  // which still holds the 1920 x 1080 reference.
  const Case cases[] = {
      {BuildRole::Phone, {540, 960}, {1080, 1920}},
      {BuildRole::Phone, {720, 1280}, {1080, 1920}},
      {BuildRole::Phone, {1080, 2400}, {1080, 2400}},     // taller: width matches
      {BuildRole::Phone, {960, 540}, {3413.333f, 1920}},  // turned: height matches
      {BuildRole::Desktop, {1280, 720}, {1920, 1080}},
      {BuildRole::Desktop, {1920, 1080}, {1920, 1080}},
      {BuildRole::Desktop, {1280, 1024}, {1920, 1536}},  // squarer: width matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.width_px << "x" << c.window.height_px);
    apply_canvas_sizes(runtime, c.window, theme::of(c.role).canvas);
    EXPECT_NEAR(canvas.size_px.x, c.expected_canvas.x, 0.01f);
    EXPECT_NEAR(canvas.size_px.y, c.expected_canvas.y, 0.01f);
    // Scaled back, the canvas covers the window exactly on both axes, leaving no bars.
    EXPECT_NEAR(canvas.size_px.x * canvas.pixel_scale, c.window.width_px, 0.01f);
    EXPECT_NEAR(canvas.size_px.y * canvas.pixel_scale, c.window.height_px, 0.01f);
  }
}

// The canvas with its own scaler matches width: 400/800 = 0.5, so it becomes 800 x 800. The other
// uses the scaling passed in and matches height: 400/200 = 2, so it becomes 200 x 200.
TEST_F(CanvasScalerTest, ACanvasOwnScalerAndTheOtherMatchesWin) {
  CanvasScaler& own = canvas_object.add_component<CanvasScaler>();
  own.scaling = {{800, 600}, ScaleMatch::Width};
  GameObject& other = runtime.create_object("Other");
  Canvas& fallback_canvas = other.add_component<Canvas>();
  other.set_active(false);  // inactive canvases are sized too, ready for when they show
  apply_canvas_sizes(runtime, {400, 400}, {{400, 200}, ScaleMatch::Height});
  EXPECT_EQ(canvas.size_px, (Vec2{800, 800}));
  EXPECT_FLOAT_EQ(canvas.pixel_scale, 0.5f);
  EXPECT_EQ(fallback_canvas.size_px, (Vec2{200, 200}));
  // A zero reference or a zero window gives scale 1, not a division by zero or a scale of 0.
  EXPECT_EQ((CanvasScaling{{0, 0}, ScaleMatch::Width}.scale_for({100, 100})), 1.0f);
  EXPECT_EQ((CanvasScaling{{10, 10}, ScaleMatch::Width}.scale_for({0, 0})), 1.0f);
}

TEST(CanvasTransform, MapsCanvasYUpToWindowYDownAndBack) {
  const CanvasTransform t{0.5f, 960.0f};  // a 1080 x 1920 canvas on a 540 x 960 window
  EXPECT_EQ(t.to_window(Vec2{0, 0}), (Vec2{0, 960})) << "bottom-left corner";
  EXPECT_EQ(t.to_window(Vec2{1080, 1920}), (Vec2{540, 0})) << "top-right corner";
  EXPECT_EQ(t.to_canvas(Vec2{270, 480}), (Vec2{540, 960}));
  const Rect r{{100, 200}, {300, 400}};
  // A WindowRect starts at its top edge, a Rect at its bottom: y = 960 - (200 + 400) * 0.5 = 660.
  EXPECT_EQ(t.to_window(r), (WindowRect{50, 660, 150, 200}));
  EXPECT_EQ(t.to_canvas(t.to_window(r)), r);
  EXPECT_EQ(intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (WindowRect{5, 5, 5, 5}));
  // Rectangles that don't meet give width 0, not the negative 10 - 20.
  EXPECT_EQ(intersect({0, 0, 10, 10}, {20, 0, 5, 5}).w, 0.0f);
}

}  // namespace
}  // namespace tiltaim
