/*
 * Turns an image command into geometry in window pixels with texture coordinates. image_quads
 * handles whole, sliced and straight fills as upright quads; image_triangles splits those quads
 * into triangles, and builds a fan around the centre instead when image_quads reports a radial
 * fill. Both append to the caller's vector and first fit the rectangle to the picture's aspect
 * when the command asks for it.
 */
#include "core/ui/image_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tiltaim {
namespace {

// Drops quads without area, such as the parts along a side whose border is 0, or a fill amount of
// 0.
void add_quad(const ImageQuad& q, std::vector<ImageQuad>& out) {
  if (q.rect.w > 0.0f && q.rect.h > 0.0f) out.push_back(q);
}

void add_triangles(const ImageQuad& q, Colour colour, std::vector<DrawVertex>& out) {
  const DrawVertex tl{{q.rect.x, q.rect.y}, colour, q.uv_min};
  const DrawVertex tr{{q.rect.right(), q.rect.y}, colour, {q.uv_max.x, q.uv_min.y}};
  const DrawVertex br{{q.rect.right(), q.rect.bottom()}, colour, q.uv_max};
  const DrawVertex bl{{q.rect.x, q.rect.bottom()}, colour, {q.uv_min.x, q.uv_max.y}};
  // Two triangles sharing the diagonal from top-left to bottom-right, both clockwise on the
  // window.
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// The rectangle fitted inside `r` with the picture's aspect ratio, centred.
WindowRect fit(const WindowRect& r, Vec2 picture) {
  if (picture.x <= 0.0f || picture.y <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return r;
  // A 200 by 100 rectangle and a 50 by 50 picture give min(4, 2) = 2, so the result is 100 by 100,
  // placed 50 from the left.
  const float s = std::min(r.w / picture.x, r.h / picture.y);
  const float w = picture.x * s;
  const float h = picture.y * s;
  return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

// Nine parts; borders that do not fit the rectangle shrink in proportion.
void add_sliced(const ImageCommand& image, const WindowRect& r, Vec2 picture,
                std::vector<ImageQuad>& out) {
  SliceBorder b = image.border_window_px;
  // Borders of 30 and 10 in a width of 20 give 0.5, so they shrink to 15 and 5 and the centre
  // column gets no width. The cuts on the picture stay put, so corners are squeezed, not cropped.
  const float sx =
      b.left + b.right > r.w && b.left + b.right > 0.0f ? r.w / (b.left + b.right) : 1.0f;
  const float sy =
      b.top + b.bottom > r.h && b.top + b.bottom > 0.0f ? r.h / (b.top + b.bottom) : 1.0f;
  b = {b.left * sx, b.right * sx, b.top * sy, b.bottom * sy};
  const SliceBorder& p = image.border_picture_px;
  const float u[4] = {0.0f, picture.x > 0.0f ? p.left / picture.x : 0.0f,
                      picture.x > 0.0f ? 1.0f - p.right / picture.x : 1.0f, 1.0f};
  const float v[4] = {0.0f, picture.y > 0.0f ? p.top / picture.y : 0.0f,
                      picture.y > 0.0f ? 1.0f - p.bottom / picture.y : 1.0f, 1.0f};
  const float x[4] = {r.x, r.x + b.left, r.right() - b.right, r.right()};
  const float y[4] = {r.y, r.y + b.top, r.bottom() - b.bottom, r.bottom()};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      add_quad({{x[col], y[row], x[col + 1] - x[col], y[row + 1] - y[row]},
                {u[col], v[row]},
                {u[col + 1], v[row + 1]}},
               out);
}

// The part of the rectangle swept clockwise from straight up through `amount` of a turn, as a
// fan around the centre.
void add_radial(const WindowRect& r, float amount, Colour colour, std::vector<DrawVertex>& out) {
  if (amount <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
  const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  const float hw = r.w * 0.5f;
  const float hh = r.h * 0.5f;
  auto vertex = [&](Vec2 p) {
    return DrawVertex{p, colour, {(p.x - r.x) / r.w, (p.y - r.y) / r.h}};
  };
  // Where the ray at `angle` (radians clockwise from up; window y is down) leaves the rectangle.
  auto edge_point = [&](float angle) {
    const float dx = std::sin(angle);
    const float dy = -std::cos(angle);
    // A ray almost parallel to a pair of sides gets infinity for them, avoiding a division by
    // nearly zero; the other pair then decides.
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : INFINITY;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : INFINITY;
    const float t = std::min(tx, ty);
    return Vec2{c.x + dx * t, c.y + dy * t};
  };
  const float turn = 2.0f * std::numbers::pi_v<float>;
  const float end = std::min(amount, 1.0f) * turn;
  // The corners' angles, clockwise from up: top-right, bottom-right, bottom-left, top-left.
  const float a_tr = std::atan2(hw, hh);
  const float corners[4] = {a_tr, std::numbers::pi_v<float> - a_tr,
                            std::numbers::pi_v<float> + a_tr, turn - a_tr};
  const Vec2 corner_points[4] = {
      {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}, {r.x, r.y}};
  Vec2 previous{c.x, r.y};
  // Each corner passed adds a triangle. On a square, amount 0.25 ends at 90 degrees: only the 45
  // degree corner is passed, then the last triangle reaches the middle of the right side.
  for (int i = 0; i < 4 && corners[i] < end; ++i) {
    out.insert(out.end(), {vertex(c), vertex(previous), vertex(corner_points[i])});
    previous = corner_points[i];
  }
  // A full turn ends on the exact starting point rather than on one rounded by sin and cos.
  const Vec2 last = end >= turn ? Vec2{c.x, r.y} : edge_point(end);
  out.insert(out.end(), {vertex(c), vertex(previous), vertex(last)});
}

}  // namespace

bool image_quads(const ImageCommand& image, Vec2 picture_size_px, std::vector<ImageQuad>& out) {
  const WindowRect r = image.preserve_aspect ? fit(image.rect, picture_size_px) : image.rect;
  const float amount = std::clamp(image.fill_amount, 0.0f, 1.0f);
  switch (image.fill) {
    case ImageFill::Whole:
      if (image.border_window_px.any())
        add_sliced(image, r, picture_size_px, out);
      else
        add_quad({r, {0.0f, 0.0f}, {1.0f, 1.0f}}, out);
      return true;
    case ImageFill::Horizontal:
      add_quad({{r.x, r.y, r.w * amount, r.h}, {0.0f, 0.0f}, {amount, 1.0f}}, out);
      return true;
    case ImageFill::Vertical:
      // Fills from the bottom, where y is largest: a height of 100 at 0.25 starts 75 down and
      // shows the picture from v 0.75 to 1.
      add_quad({{r.x, r.bottom() - r.h * amount, r.w, r.h * amount},
                {0.0f, 1.0f - amount},
                {1.0f, 1.0f}},
               out);
      return true;
    case ImageFill::Radial:
      // Nothing was added to out; a radial fill needs image_triangles.
      return false;
  }
  return false;
}

void image_triangles(const ImageCommand& image, Vec2 picture_size_px,
                     std::vector<DrawVertex>& out) {
  std::vector<ImageQuad> quads;
  if (image_quads(image, picture_size_px, quads)) {
    for (const ImageQuad& q : quads) add_triangles(q, image.colour, out);
    return;
  }
  const WindowRect r = image.preserve_aspect ? fit(image.rect, picture_size_px) : image.rect;
  add_radial(r, std::clamp(image.fill_amount, 0.0f, 1.0f), image.colour, out);
}

}  // namespace tiltaim
