#pragma once
// The triangles that draw an image command: a whole picture, a fill (horizontal from the left,
// vertical from the bottom, radial clockwise from the top), nine slices, or the picture fitted
// without stretching. Computed here so every backend draws the same shapes and tests can check
// them without a window.

#include <vector>

#include "core/ui/draw_list.h"

namespace tiltaim {

// A rectangle of the window showing a part of the picture: texture coordinates of its top-left
// and bottom-right corners, 0..1 across the picture.
struct ImageQuad {
  WindowRect rect;
  Vec2 uv_min;
  Vec2 uv_max;
};

// The image as rectangles, when it is made of them (every fill but Radial: a renderer copies
// rectangles much faster than it fills triangles): appends them to `out` and returns true; false
// for a radial fill (nothing appended).
bool image_quads(const ImageCommand& image, Vec2 picture_size_px, std::vector<ImageQuad>& out);

// Appends the triangles of `image` to `out` (window pixels, three vertices per triangle, each
// with the command's colour and its texture coordinates). `picture_size_px` is the picture's
// size in picture pixels, used by slices and by preserve_aspect; zero for a plain rectangle.
void image_triangles(const ImageCommand& image, Vec2 picture_size_px, std::vector<DrawVertex>& out);

}  // namespace tiltaim
