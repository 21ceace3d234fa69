// Rectangle maths: anchors, pivot, anchored position, size delta, parent chains and scales.
#include "core/ui/rect_transform.h"

#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Builds widgets under a canvas of known size and compares their rectangles with values worked out
// by hand. Two results are kept apart: rect_in_canvas is the layout rectangle, which follows
// anchors, pivot and parents but no scales, and screen_rect adds the scales. The first test is
// driven by a table of these cases; the others cover parent chains, roots, scales and setting a
// size. Coordinates grow to the right and upwards from the canvas's bottom-left corner.
struct RectCase {
  const char* what;
  Vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
  Vec2 expected_min, expected_size;
};

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, PlacesRectanglesInTheCanvasByAnchorsAndPivot) {
  canvas.size_px = {800.0f, 600.0f};
  // The size is the anchors' span plus size_delta, and the pivot sits at the same fraction of that
  // span, moved by anchored_position. For the last case the span in x is 200 to 600, so the width
  // is 400 + 10 = 410 and the left edge 200 + 4 = 204; in y it is 300 to 600, so the bottom is 300
  // - 8 = 292.
  const RectCase cases[] = {
      {"default: centred 100 x 100",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {},
       {100, 100},
       {350, 250},
       {100, 100}},
      {"bottom-left corner, offset",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {50, 30},
       {10, 20},
       {50, 30}},
      {"top-right corner, pulled inwards",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {50, 50},
       {740, 540},
       {50, 50}},
      {"top-left corner, pivot there", {0, 1}, {0, 1}, {0, 1}, {}, {100, 50}, {0, 550}, {100, 50}},
      {"pivot off the anchor point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {1, 0},
       {},
       {100, 40},
       {300, 300},
       {100, 40}},
      {"stretched both ways with a margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {},
       {-20, -40},
       {10, 20},
       {780, 560}},
      {"stretched across, pivot at its bottom",
       {0, 0.5f},
       {1, 0.5f},
       {0.5f, 0},
       {0, 5},
       {0, 40},
       {0, 305},
       {800, 40}},
      {"stretched between inner anchors",
       {0.25f, 0.5f},
       {0.75f, 1},
       {0, 0},
       {4, -8},
       {10, 0},
       {204, 292},
       {410, 300}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform& r = canvas_object.create_child(c.what).add_component<RectTransform>();
    r.anchor_min = c.anchor_min;
    r.anchor_max = c.anchor_max;
    r.pivot = c.pivot;
    r.anchored_position = c.anchored_position;
    r.size_delta = c.size_delta;
    expect_rect(r.rect_in_canvas(), c.expected_min, c.expected_size);
    // No scale is set here, so the screen rectangle must match the layout one.
    expect_rect(r.screen_rect(), c.expected_min, c.expected_size);
  }
}

TEST_F(RectTransformTest, FollowsTheParentChainThroughObjectsWithoutRectangles) {
  canvas.size_px = {800.0f, 600.0f};
  RectTransform& panel = widget(canvas_object, "Panel", {100, 50}, {400, 300});
  GameObject& group = panel.game_object().create_child("plain group");  // no RectTransform
  RectTransform& item = group.create_child("Item").add_component<RectTransform>();
  item.anchor_min = {0, 0};
  item.anchor_max = {1, 0};  // stretched along the panel's bottom edge
  item.pivot = {0, 0};
  item.anchored_position = {0, 10};
  item.size_delta = {-20, 30};

  // The group has no rectangle of its own, so the item is measured against the panel above it.
  expect_rect(item.parent_rect_in_canvas(), {100, 50}, {400, 300});
  expect_rect(item.rect_in_canvas(), {100, 60}, {380, 30});

  // Resizing the canvas moves nothing pinned at the bottom-left, but a parent stretched with it
  // carries its children along.
  panel.anchor_max = {1, 1};
  panel.size_delta = {-200, -100};
  canvas.size_px = {1000.0f, 600.0f};
  // The panel is now the canvas less its size_delta: 1000 - 200 = 800 by 600 - 100 = 500. The item
  // follows with 800 - 20 = 780, without having been touched itself.
  expect_rect(panel.rect_in_canvas(), {100, 50}, {800, 500});
  expect_rect(item.rect_in_canvas(), {100, 60}, {780, 30});
}

TEST_F(RectTransformTest, CanvasAndMissingCanvasAreTheRoots) {
  canvas.size_px = {640.0f, 480.0f};
  RectTransform& own = canvas_object.add_component<RectTransform>();
  // On the canvas object itself the rectangle is the whole canvas, not the 100 x 100 a new widget
  // has elsewhere.
  expect_rect(own.rect_in_canvas(), {0, 0}, {640, 480});

  // Outside any canvas a widget is placed in an empty rectangle at the origin.
  RectTransform& loose = runtime.create_object("loose").add_component<RectTransform>();
  // The default centre pivot lands on the origin, so half of the 100 pixels lies on each side.
  expect_rect(loose.rect_in_canvas(), {-50, -50}, {100, 100});

  // A canvas inside a widget starts over.
  RectTransform& panel = widget(canvas_object, "Panel", {100, 100}, {50, 50});
  GameObject& inner = panel.game_object().create_child("Inner canvas");
  inner.add_component<Canvas>().size_px = {200, 100};
  RectTransform& child = widget(inner, "Child", {10, 10}, {20, 20});
  // Adding up through the outer panel would give (110, 110) instead.
  expect_rect(child.rect_in_canvas(), {10, 10}, {20, 20});
}

TEST_F(RectTransformTest, ScreenRectangleAppliesScalesAroundEachPivot) {
  canvas.size_px = {800.0f, 600.0f};
  RectTransform& parent = canvas_object.create_child("Parent").add_component<RectTransform>();
  parent.game_object().transform().local_scale = {2, 2, 1};
  RectTransform& corner =
      parent.game_object().create_child("Corner").add_component<RectTransform>();
  corner.anchor_min = corner.anchor_max = corner.pivot = {1, 1};
  corner.size_delta = {20, 20};

  expect_rect(parent.rect_in_canvas(), {350, 250}, {100, 100});
  // The parent doubles around its centre pivot (400, 300), so it grows by 50 pixels on every side.
  expect_rect(parent.screen_rect(), {300, 200}, {200, 200});
  // Layout ignores scales; the screen keeps the corner on the grown parent's corner.
  expect_rect(corner.rect_in_canvas(), {430, 330}, {20, 20});
  // The corner's pivot (450, 350) lies 50 pixels right of and above the parent's pivot, which
  // doubles to 100: it lands on (500, 400). The doubled size of 40 then reaches back to (460,
  // 360).
  expect_rect(corner.screen_rect(), {460, 360}, {40, 40});

  // A mirrored widget keeps a positive size.
  corner.game_object().transform().local_scale = {-1, 0.5f, 1};
  // Together with the parent the scales are -2 and 1. The pivot stays at (500, 400), but the width
  // of 40 now extends to its right, from 500 to 540, while the height of 20 still hangs below it,
  // from 380.
  expect_rect(corner.screen_rect(), {500, 380}, {40, 20});
}

TEST_F(RectTransformTest, SetsASizeWithTheCurrentAnchors) {
  canvas.size_px = {800.0f, 600.0f};
  RectTransform& r = canvas_object.create_child("Bar").add_component<RectTransform>();
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 0.5f};
  r.set_size_with_current_anchors({200, 100});
  EXPECT_FLOAT_EQ(r.size().x, 200);
  EXPECT_FLOAT_EQ(r.size().y, 100);
  // The anchors stay, so size_delta has to make up the difference to their span: 200 - 800 = -600
  // across and 100 - 300 = -200 upwards.
  EXPECT_FLOAT_EQ(r.size_delta.x, -600);
  EXPECT_FLOAT_EQ(r.size_delta.y, -200);
}

}  // namespace
}  // namespace tiltaim
