#include "platform/sdl/changed_area.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <variant>

#include "core/ui/text_measurer.h"

namespace tiltaim {
namespace {

// Rectangles this close are merged, pixels.
constexpr int kMergeGap_px = 16;

struct Painted {
  size_t index;  // in its list's commands
  PixelRect box;
};

PixelRect overlap(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect joined(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool near(const PixelRect& a, const PixelRect& b) {
  return a.x - kMergeGap_px < b.x + b.w && b.x - kMergeGap_px < a.x + a.w &&
         a.y - kMergeGap_px < b.y + b.h && b.y - kMergeGap_px < a.y + a.h;
}

// The whole pixels a box in window pixels may touch, with `margin` pixels around it.
PixelRect pixels_of(float x0, float y0, float x1, float y1, int margin) {
  if (!(x1 > x0) || !(y1 > y0)) return {};
  const int left = static_cast<int>(std::floor(x0)) - margin;
  const int top = static_cast<int>(std::floor(y0)) - margin;
  const int right = static_cast<int>(std::ceil(x1)) + margin;
  const int bottom = static_cast<int>(std::ceil(y1)) + margin;
  return {left, top, right - left, bottom - top};
}

PixelRect pixels_of(const WindowRect& r, int margin) {
  return pixels_of(r.x, r.y, r.right(), r.bottom(), margin);
}

// The box of a painting command; empty for the clip commands.
PixelRect box_of(const DrawList& list, const DrawCommand& command, const TextMeasurer& text) {
  if (const auto* rect = std::get_if<RectCommand>(&command)) return pixels_of(rect->rect, 1);
  if (const auto* image = std::get_if<ImageCommand>(&command)) return pixels_of(image->rect, 1);
  if (const auto* line = std::get_if<TextCommand>(&command)) {
    // Glyphs may reach a little past their advance (italics, overhangs), and the line is drawn
    // at its rounded position.
    const float w = text.line_width_px(line->text, line->font_size_px);
    const float h = text.line_height_px(line->font_size_px);
    const int margin = 2 + static_cast<int>(std::ceil(line->font_size_px * 0.25f));
    return pixels_of(line->position_px.x, line->position_px.y, line->position_px.x + w,
                     line->position_px.y + h, margin);
  }
  if (const auto* triangles = std::get_if<TrianglesCommand>(&command)) {
    const std::span<const DrawVertex> v = list.vertices_of(*triangles);
    if (v.empty()) return {};
    float x0 = v[0].position_px.x, x1 = x0, y0 = v[0].position_px.y, y1 = y0;
    for (const DrawVertex& d : v) {
      x0 = std::min(x0, d.position_px.x);
      x1 = std::max(x1, d.position_px.x);
      y0 = std::min(y0, d.position_px.y);
      y1 = std::max(y1, d.position_px.y);
    }
    return pixels_of(x0, y0, x1, y1, 1);
  }
  return {};
}

// The list's painting commands that touch the window, each with its box within the clip.
std::vector<Painted> painted(const DrawList& list, const TextMeasurer& text, Resolution window) {
  std::vector<Painted> out;
  out.reserve(list.commands().size());
  std::vector<PixelRect> clips = {{0, 0, window.width_px, window.height_px}};
  for (size_t i = 0; i < list.commands().size(); ++i) {
    const DrawCommand& command = list.commands()[i];
    if (const auto* push = std::get_if<ClipPushCommand>(&command)) {
      // The renderer clips to every pixel any part of the clip covers.
      clips.push_back(overlap(pixels_of(push->rect, 0), clips.back()));
    } else if (std::holds_alternative<ClipPopCommand>(command)) {
      if (clips.size() > 1) clips.pop_back();
    } else if (const PixelRect box = overlap(box_of(list, command, text), clips.back());
               box.area() > 0) {
      out.push_back({i, box});
    }
  }
  return out;
}

bool same(const DrawList& a, const Painted& pa, const DrawList& b, const Painted& pb) {
  if (!(pa.box == pb.box)) return false;
  const DrawCommand& ca = a.commands()[pa.index];
  const DrawCommand& cb = b.commands()[pb.index];
  if (!(ca == cb)) return false;
  const auto* ta = std::get_if<TrianglesCommand>(&ca);
  if (!ta) return true;
  const std::span<const DrawVertex> va = a.vertices_of(*ta);
  const std::span<const DrawVertex> vb = b.vertices_of(std::get<TrianglesCommand>(cb));
  return std::equal(va.begin(), va.end(), vb.begin(), vb.end());
}

void add(std::vector<PixelRect>& areas, PixelRect box) {
  // Whatever the new box reaches is merged into it, again until nothing near is left.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size(); ++i)
      if (near(areas[i], box)) {
        box = joined(areas[i], box);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
  }
  areas.push_back(box);
}

}  // namespace

std::vector<PixelRect> changed_areas(const DrawList& before, const DrawList& after,
                                     const TextMeasurer& text, Resolution window) {
  const std::vector<Painted> a = painted(before, text, window);
  const std::vector<Painted> b = painted(after, text, window);
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && same(before, a[prefix], after, b[prefix]))
    ++prefix;
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         same(before, a[a.size() - 1 - suffix], after, b[b.size() - 1 - suffix]))
    ++suffix;
  std::vector<PixelRect> areas;
  if (a.size() == b.size()) {
    // Commands in the same places: a pair that is the same paints the same pixels, whatever
    // changed around it.
    for (size_t i = prefix; i + suffix < a.size(); ++i)
      if (!same(before, a[i], after, b[i])) {
        add(areas, a[i].box);
        add(areas, b[i].box);
      }
  } else {
    for (size_t i = prefix; i + suffix < a.size(); ++i) add(areas, a[i].box);
    for (size_t i = prefix; i + suffix < b.size(); ++i) add(areas, b[i].box);
  }
  if (areas.size() > kMaxChangedAreas) {
    PixelRect all = areas.front();
    for (const PixelRect& r : areas) all = joined(all, r);
    areas = {all};
  }
  return areas;
}

}  // namespace tiltaim
