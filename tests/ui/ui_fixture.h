#pragma once
// A runtime with one canvas, for widget tests.

#include <gtest/gtest.h>

#include <string>

#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/rect_transform.h"

namespace tiltaim {

struct UiFixture : ::testing::Test {
  Runtime runtime;
  GameObject& canvas_object = runtime.create_object("Canvas");
  Canvas& canvas = canvas_object.add_component<Canvas>();

  // A widget pinned by its bottom-left corner at `min_px` of its parent, `size_px` big.
  RectTransform& widget(GameObject& parent, std::string name, Vec2 min_px, Vec2 size_px) {
    RectTransform& r = parent.create_child(std::move(name)).add_component<RectTransform>();
    r.anchor_min = r.anchor_max = r.pivot = {0.0f, 0.0f};
    r.anchored_position = min_px;
    r.size_delta = size_px;
    return r;
  }
};

inline void expect_rect(const Rect& actual, Vec2 min, Vec2 size) {
  EXPECT_FLOAT_EQ(actual.min.x, min.x);
  EXPECT_FLOAT_EQ(actual.min.y, min.y);
  EXPECT_FLOAT_EQ(actual.size.x, size.x);
  EXPECT_FLOAT_EQ(actual.size.y, size.y);
}

}  // namespace tiltaim
