// Horizontal and vertical layout: child order, spacing, padding, alignment, what takes no place,
// the per-frame pass and the immediate pass.
#include "core/ui/layout_group.h"

#include <vector>

#include "ui_fixture.h"

namespace tiltaim {
namespace {

struct LayoutCase {
  const char* what;
  LayoutAxis axis;
  Alignment alignment;
  Vec2 expected_min[3];  // canvas pixels, per child
};

class LayoutGroupTest : public UiFixture {
 protected:
  LayoutGroupTest() {
    canvas.size_px = {1000.0f, 1000.0f};
    container = &widget(canvas_object, "List", {100, 200}, {300, 100});
    // Three children of different sizes and pivots: the pass must keep each one's size.
    const Vec2 sizes[] = {{50, 20}, {60, 40}, {40, 30}};
    const Vec2 pivots[] = {{0.5f, 0.5f}, {0, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
      RectTransform& c = canvas_object.create_child("x").add_component<RectTransform>();
      c.game_object().set_parent(&container->game_object());
      c.game_object().set_name("Child" + std::to_string(i));
      c.size_delta = sizes[i];
      c.pivot = pivots[i];
      c.anchored_position = {-999, 999};  // wherever: the pass decides
      children.push_back(&c);
    }
  }

  LayoutGroup& add_group(LayoutAxis axis) {
    GameObject& o = container->game_object();
    LayoutGroup& g = axis == LayoutAxis::Horizontal
                         ? static_cast<LayoutGroup&>(o.add_component<HorizontalLayoutGroup>())
                         : o.add_component<VerticalLayoutGroup>();
    g.padding = {5, 3, 7, 2};  // left, right, top, bottom
    g.spacing_px = 10;
    return g;
  }

  RectTransform* container = nullptr;
  std::vector<RectTransform*> children;
};

TEST_F(LayoutGroupTest, ArrangesChildrenInOrderWithSpacingPaddingAndAlignment) {
  // Container (100, 200) to (400, 300); inside the padding 292 x 91 pixels.
  const LayoutCase cases[] = {
      {"row, upper left",
       LayoutAxis::Horizontal,
       Alignment::UpperLeft,
       {{105, 273}, {165, 253}, {235, 263}}},
      {"row, middle centre",
       LayoutAxis::Horizontal,
       Alignment::MiddleCentre,
       {{166, 237.5f}, {226, 227.5f}, {296, 232.5f}}},
      {"row, lower right",
       LayoutAxis::Horizontal,
       Alignment::LowerRight,
       {{227, 202}, {287, 202}, {357, 202}}},
      {"column, upper left",
       LayoutAxis::Vertical,
       Alignment::UpperLeft,
       {{105, 273}, {105, 223}, {105, 183}}},
      // The column (110 px) is taller than the room (91 px): centred, it overflows both ends.
      {"column, middle centre",
       LayoutAxis::Vertical,
       Alignment::MiddleCentre,
       {{226, 282.5f}, {221, 232.5f}, {231, 192.5f}}},
      {"column, lower right",
       LayoutAxis::Vertical,
       Alignment::LowerRight,
       {{347, 292}, {337, 242}, {357, 202}}},
  };
  const Vec2 sizes[] = {{50, 20}, {60, 40}, {40, 30}};
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutGroup& group = add_group(c.axis);
    group.child_alignment = c.alignment;
    group.arrange();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      expect_rect(children[i]->rect_in_canvas(), c.expected_min[i], sizes[i]);
    }
    runtime.destroy(group);
    runtime.step(0.0f);
  }
}

TEST_F(LayoutGroupTest, InactiveDoomedAndPlainChildrenTakeNoPlace) {
  LayoutGroup& group = add_group(LayoutAxis::Horizontal);
  // Child order becomes: Child0, Child1, "no rectangle", Child2.
  container->game_object().create_child("no rectangle");
  children[2]->game_object().set_parent(nullptr);
  children[2]->game_object().set_parent(&container->game_object());
  children[0]->game_object().set_active(false);
  runtime.destroy(children[1]->game_object());
  group.arrange();
  // The third child takes the first place.
  expect_rect(children[2]->rect_in_canvas(), {105, 263}, {40, 30});
}

TEST_F(LayoutGroupTest, EveryFrameArrangesChildrenAddedSince) {
  add_group(LayoutAxis::Vertical);
  runtime.step(0.016f);
  RectTransform& late = widget(container->game_object(), "Late", {-500, -500}, {20, 10});
  EXPECT_FLOAT_EQ(late.rect_in_canvas().min.x, -400);
  runtime.step(0.016f);
  // Below the three others: the third one's bottom is at 183, then 10 px of spacing.
  expect_rect(late.rect_in_canvas(), {105, 163}, {20, 10});
}

TEST_F(LayoutGroupTest, ForcedPassArrangesNestedListsNowAndSkipsDisabledGroups) {
  LayoutGroup& outer = add_group(LayoutAxis::Horizontal);
  // The middle child is itself a list of two.
  GameObject& middle = children[1]->game_object();
  auto& inner = middle.add_component<VerticalLayoutGroup>();
  RectTransform& a = widget(middle, "A", {}, {10, 10});
  RectTransform& b = widget(middle, "B", {}, {10, 10});

  force_layout_now(canvas_object);
  expect_rect(children[1]->rect_in_canvas(), {165, 253}, {60, 40});
  expect_rect(a.rect_in_canvas(), {165, 283}, {10, 10});
  expect_rect(b.rect_in_canvas(), {165, 273}, {10, 10});

  outer.set_enabled(false);
  inner.set_enabled(false);
  children[0]->anchored_position = {0, 0};
  a.anchored_position = {0, 0};
  force_layout_now(canvas_object);
  EXPECT_FLOAT_EQ(children[0]->anchored_position.x, 0);
  EXPECT_FLOAT_EQ(a.anchored_position.x, 0);
}

}  // namespace
}  // namespace tiltaim
