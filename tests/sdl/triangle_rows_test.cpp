// Which pixels a filled triangle covers: meshes that tile a region cover each pixel inside it
// exactly once (no gap along a shared edge, no pixel twice), and corners far off or not numbers
// stay inside the clip.
#include "platform/sdl/triangle_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tiltaim {
namespace {

using Triangle = std::array<Vec2, 3>;

constexpr int kSize_px = 64;

// How many of the triangles cover each pixel of a kSize_px square.
std::vector<int> coverage(const std::vector<Triangle>& triangles, int left = 0, int top = 0,
                          int right = kSize_px, int bottom = kSize_px) {
  std::vector<int> count(kSize_px * kSize_px, 0);
  for (const Triangle& t : triangles)
    for_each_triangle_row(t[0], t[1], t[2], left, top, right, bottom,
                          [&](int y, int first_x, int end_x) {
                            ASSERT_TRUE(y >= top && y < bottom && first_x >= left &&
                                        end_x <= right && first_x < end_x);
                            for (int x = first_x; x < end_x; ++x) ++count[y * kSize_px + x];
                          });
  return count;
}

// A convex polygon (corners in order) as a fan of triangles around `centre`.
std::vector<Triangle> fan(Vec2 centre, const std::vector<Vec2>& corners) {
  std::vector<Triangle> out;
  for (size_t i = 0; i < corners.size(); ++i)
    out.push_back({centre, corners[i], corners[(i + 1) % corners.size()]});
  return out;
}

// A grid of quads from (x0, y0) to (x1, y1), inner corners moved off the grid, each quad split
// along alternating diagonals, half the triangles wound the other way.
std::vector<Triangle> jittered_grid(float x0, float y0, float x1, float y1, int cells) {
  std::vector<Vec2> p;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const bool inner = i > 0 && i < cells && j > 0 && j < cells;
      const float jitter = inner ? 0.37f * std::sin(static_cast<float>(7 * i + 13 * j)) : 0.0f;
      p.push_back({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(cells) + jitter,
                   y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(cells) - jitter});
    }
  std::vector<Triangle> out;
  const auto at = [&](int i, int j) { return p[static_cast<size_t>(j * (cells + 1) + i)]; };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const Vec2 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if ((i + j) % 2) {
        out.push_back({a, b, c});
        out.push_back({a, d, c});
      } else {
        out.push_back({b, c, d});
        out.push_back({b, a, d});
      }
    }
  return out;
}

bool centre_in_convex(const std::vector<Vec2>& corners, int x, int y) {
  const Vec2 c{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f) return false;
  }
  return true;
}

TEST(TriangleRows, MeshesThatTileARegionCoverEachPixelInsideItOnceAndNoneOutside) {
  // Outer corners are off the pixel centres' lattice, so every centre is clearly in or out.
  const std::vector<Vec2> rectangle = {{4.2f, 6.7f}, {50.3f, 6.7f}, {50.3f, 40.1f}, {4.2f, 40.1f}};
  const std::vector<Vec2> hexagon = {{32.1f, 3.3f},  {55.7f, 17.2f}, {55.2f, 44.9f},
                                     {31.6f, 60.8f}, {8.3f, 45.4f},  {9.1f, 16.6f}};
  struct Case {
    const char* name;
    std::vector<Triangle> mesh;
    std::vector<Vec2> outline;  // clockwise on screen (y down)
  };
  const Case cases[] = {
      {"a rectangle's two halves, one diagonal",
       {{rectangle[0], rectangle[1], rectangle[2]}, {rectangle[0], rectangle[2], rectangle[3]}},
       rectangle},
      {"a rectangle's two halves, the other diagonal",
       {{rectangle[1], rectangle[3], rectangle[0]}, {rectangle[1], rectangle[2], rectangle[3]}},
       rectangle},
      {"a hexagon as a fan around an inner point", fan({27.9f, 35.3f}, hexagon), hexagon},
      {"a fan whose centre lies on a pixel centre", fan({30.5f, 30.5f}, hexagon), hexagon},
      {"a fan whose centre lies on a pixel corner", fan({30.0f, 30.0f}, hexagon), hexagon},
      {"a jittered grid of quads", jittered_grid(4.2f, 6.7f, 50.3f, 40.1f, 9), rectangle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> count = coverage(c.mesh);
    int wrong = 0;
    for (int y = 0; y < kSize_px; ++y)
      for (int x = 0; x < kSize_px; ++x)
        if (count[y * kSize_px + x] != (centre_in_convex(c.outline, x, y) ? 1 : 0)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TriangleRows, AnAxisAlignedRectangleOnPixelEdgesCoversExactlyItsPixels) {
  const std::vector<int> count = coverage(
      {{Vec2{10, 20}, Vec2{30, 20}, Vec2{30, 25}}, {Vec2{10, 20}, Vec2{30, 25}, Vec2{10, 25}}});
  for (int y = 0; y < kSize_px; ++y)
    for (int x = 0; x < kSize_px; ++x)
      EXPECT_EQ(count[y * kSize_px + x], x >= 10 && x < 30 && y >= 20 && y < 25 ? 1 : 0)
          << x << "," << y;
}

TEST(TriangleRows, CornersFarOffOrNotNumbersStayInsideTheClipOrCoverNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Triangle triangle;
    int covered;  // pixels of the 16x8 clip at (8, 4)
  };
  const Case cases[] = {
      {"a million pixels each way", {Vec2{-1e6f, -1e6f}, Vec2{1e6f, -1e6f}, Vec2{0, 1e6f}}, 128},
      {"beyond what a crossing can hold",
       {Vec2{-1e30f, -1e30f}, Vec2{3e38f, 0}, Vec2{0, 3e38f}},
       -1},
      {"a corner at infinity", {Vec2{0, 0}, Vec2{inf, 10}, Vec2{0, 20}}, 0},
      {"a corner not a number", {Vec2{0, 0}, Vec2{nan, 10}, Vec2{0, 20}}, 0},
      {"no area: a line", {Vec2{0, 0}, Vec2{20, 10}, Vec2{40, 20}}, 0},
      {"no area: a point", {Vec2{12, 6}, Vec2{12, 6}, Vec2{12, 6}}, 0},
      {"wholly outside", {Vec2{40, 40}, Vec2{60, 40}, Vec2{50, 60}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> count = coverage({c.triangle}, 8, 4, 24, 12);
    int covered = 0;
    for (int v : count) covered += v;
    if (c.covered >= 0) {
      EXPECT_EQ(covered, c.covered);
    }
    EXPECT_LE(covered, 128);  // the clip's own pixels at most (the rows check where they lie)
  }
}

}  // namespace
}  // namespace tiltaim
