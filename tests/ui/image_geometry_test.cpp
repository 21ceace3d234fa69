// The triangles of image commands: fills cover the share they should, slices keep their
// corners, a fitted picture keeps its shape.
#include "core/ui/image_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tiltaim {
namespace {

float area(const std::vector<DrawVertex>& v) {
  float total = 0.0f;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 a = v[i].position_px, b = v[i + 1].position_px, c = v[i + 2].position_px;
    total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return total;
}

ImageCommand command(ImageFill fill, float amount, WindowRect rect = {10, 20, 200, 100}) {
  ImageCommand c;
  c.rect = rect;
  c.fill = fill;
  c.fill_amount = amount;
  return c;
}

TEST(ImageGeometry, FillsCoverTheirShareOfTheRectangle) {
  struct Case {
    ImageFill fill;
    float amount;
  };
  // Radial amounts are shares of the turn; on a square they are shares of the area at every
  // eighth of a turn (the corners and the edges' middles).
  const Case cases[] = {{ImageFill::Whole, 0.3f},      {ImageFill::Horizontal, 0.25f},
                        {ImageFill::Vertical, 0.6f},   {ImageFill::Radial, 0.125f},
                        {ImageFill::Radial, 0.375f},   {ImageFill::Radial, 0.5f},
                        {ImageFill::Radial, 0.875f},   {ImageFill::Radial, 1.0f},
                        {ImageFill::Horizontal, 0.0f}, {ImageFill::Radial, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.fill) << " at " << c.amount);
    std::vector<DrawVertex> v;
    image_triangles(command(c.fill, c.amount, {0, 0, 100, 100}), {}, v);
    const float expected = c.fill == ImageFill::Whole ? 1.0f : c.amount;
    EXPECT_NEAR(area(v), 10000.0f * expected, 1.0f);
    EXPECT_EQ(v.size() % 3, 0u);
  }
}

TEST(ImageGeometry, FillsStartFromTheLeftTheBottomAndTheTop) {
  std::vector<DrawVertex> v;
  image_triangles(command(ImageFill::Horizontal, 0.5f), {}, v);
  for (const DrawVertex& p : v) EXPECT_LE(p.position_px.x, 110.0f);
  v.clear();
  image_triangles(command(ImageFill::Vertical, 0.5f), {}, v);
  for (const DrawVertex& p : v) {
    EXPECT_GE(p.position_px.y, 70.0f) << "the lower half, window y down";
    EXPECT_NEAR(p.uv.y, (p.position_px.y - 20.0f) / 100.0f, 1e-5f);
  }
  v.clear();
  image_triangles(command(ImageFill::Radial, 0.25f), {}, v);
  for (const DrawVertex& p : v) EXPECT_GE(p.position_px.x, 110.0f - 1e-3f) << "the right side";
  for (const DrawVertex& p : v) EXPECT_LE(p.position_px.y, 70.0f + 1e-3f) << "the upper side";
  v.clear();
  image_triangles(command(ImageFill::Radial, 0.1f, {0, 0, 100, 100}), {}, v);
  ASSERT_EQ(v.size(), 3u);
  // A tenth of a turn (36 degrees clockwise from up) leaves the square through its top edge.
  EXPECT_NEAR(v[2].position_px.x, 50.0f + 50.0f * std::tan(0.2f * 3.14159265f), 1e-3f);
  EXPECT_NEAR(v[2].position_px.y, 0.0f, 1e-3f);
}

TEST(ImageGeometry, SlicesKeepTheirCornersAndShrinkWhenTheyDoNotFit) {
  ImageCommand c = command(ImageFill::Whole, 1.0f, {0, 0, 300, 100});
  c.border_window_px = {20, 20, 10, 10};
  c.border_picture_px = {16, 16, 8, 8};
  std::vector<DrawVertex> v;
  image_triangles(c, {64, 32}, v);
  ASSERT_EQ(v.size(), 9u * 6u);
  // The top-left part: 20 x 10 on the window, the picture's 16 x 8 corner.
  EXPECT_EQ(v[2].position_px, (Vec2{20, 10}));
  EXPECT_EQ(v[2].uv, (Vec2{0.25f, 0.25f}));
  EXPECT_NEAR(area(v), 300.0f * 100.0f, 0.5f);

  c.rect = {0, 0, 20, 100};  // narrower than both side borders
  v.clear();
  image_triangles(c, {64, 32}, v);
  EXPECT_EQ(v[2].position_px, (Vec2{10, 10})) << "the sides share the width";
  EXPECT_NEAR(area(v), 2000.0f, 0.5f);
}

TEST(ImageGeometry, PreservedAspectFitsAndCentresThePicture) {
  ImageCommand c = command(ImageFill::Whole, 1.0f, {0, 0, 200, 100});
  c.preserve_aspect = true;
  std::vector<DrawVertex> v;
  image_triangles(c, {50, 50}, v);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].position_px, (Vec2{50, 0}));
  EXPECT_EQ(v[2].position_px, (Vec2{150, 100}));
}

}  // namespace
}  // namespace tiltaim
