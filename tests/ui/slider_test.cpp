// Slider values: clamping, whole numbers, events and the fill and handle anchors.
#include "core/ui/slider.h"

#include <cmath>
#include <limits>
#include <vector>

#include "ui_fixture.h"

namespace tiltaim {
namespace {

class SliderTest : public UiFixture {
 protected:
  Slider& slider = canvas_object.create_child("Slider").add_component<Slider>();
  std::vector<float> events;
  SliderTest() {
    slider.on_value_changed.subscribe([this](float v) { events.push_back(v); });
  }
};

TEST_F(SliderTest, ValuesAreRoundedThenClampedIntoTheRange) {
  struct Case {
    float min, max;
    SliderValues values;
    float set, expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const auto C = SliderValues::Continuous;
  const auto W = SliderValues::WholeNumbers;
  const Case cases[] = {
      {0, 1, C, 0.5f, 0.5f},
      {0, 1, C, 1.5f, 1},
      {0, 1, C, -2, 0},
      {0, 1, C, inf, 1},
      {0, 1, C, -inf, 0},
      {0, 100, W, 42.4f, 42},
      {0, 100, W, 42.5f, 43},
      {0, 100, W, 100.6f, 100},
      {-10, 10, W, -2.5f, -3},
      // Rounding first keeps the value inside a range whose ends are not whole.
      {0.5f, 2.5f, W, 0.2f, 0.5f},
      {0.5f, 2.5f, W, 0.6f, 1},
      // A minimum above the maximum is the range between them.
      {10, 0, C, 5, 5},
      {10, 0, C, 20, 10},
      {10, 0, C, -1, 0},
      {3, 3, C, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] set " << c.set);
    slider.set_range(c.min, c.max);
    slider.set_values(c.values);
    slider.set_value(c.set);
    EXPECT_EQ(slider.value(), c.expected);
  }
}

TEST_F(SliderTest, RaisesTheNewValueOnlyWhenItChanges) {
  slider.set_range(0, 10);
  slider.set_value(4);
  slider.set_value(4);              // same value: nothing
  slider.set_value(25);             // clamped to 10
  slider.set_value(12);             // clamped to 10 again: nothing
  slider.set_value(std::nanf(""));  // refused
  EXPECT_EQ(slider.value(), 10);
  slider.set_value_without_notify(3);
  EXPECT_EQ(slider.value(), 3);
  EXPECT_EQ(events, (std::vector<float>{4, 10}));
}

TEST_F(SliderTest, NewRangeOrWholeNumbersMoveTheValueAndTellSo) {
  slider.set_range(0, 100);
  slider.set_value(57.6f);
  events.clear();
  slider.set_values(SliderValues::WholeNumbers);
  slider.set_range(0, 50);
  slider.set_range(0, 80);  // 50 is still inside: nothing
  EXPECT_EQ(events, (std::vector<float>{58, 50}));
  EXPECT_FLOAT_EQ(slider.normalized_value(), 50.0f / 80.0f);
  slider.set_normalized_value(0.25f);
  EXPECT_EQ(slider.value(), 20);
}

TEST_F(SliderTest, KeepsFillAndHandleOnTheValue) {
  RectTransform& fill = canvas_object.create_child("Fill").add_component<RectTransform>();
  RectTransform& handle = canvas_object.create_child("Handle").add_component<RectTransform>();
  slider.fill_rect = &fill;
  slider.handle_rect = &handle;
  slider.set_range(0, 4);

  slider.set_value(1);
  EXPECT_FLOAT_EQ(fill.anchor_min.x, 0);
  EXPECT_FLOAT_EQ(fill.anchor_max.x, 0.25f);
  EXPECT_FLOAT_EQ(handle.anchor_min.x, 0.25f);
  EXPECT_FLOAT_EQ(handle.anchor_max.x, 0.25f);

  // Running downwards, the fill hangs from the top.
  slider.direction = SliderDirection::TopToBottom;
  slider.set_value(3);
  EXPECT_FLOAT_EQ(fill.anchor_min.y, 0.25f);
  EXPECT_FLOAT_EQ(fill.anchor_max.y, 1);
  EXPECT_FLOAT_EQ(handle.anchor_min.y, 0.25f);

  // Rectangles assigned after the value follow by the end of the next frame.
  RectTransform& late = canvas_object.create_child("Late").add_component<RectTransform>();
  slider.handle_rect = &late;
  runtime.step(0.016f);
  EXPECT_FLOAT_EQ(late.anchor_max.y, 0.25f);
}

}  // namespace
}  // namespace tiltaim
