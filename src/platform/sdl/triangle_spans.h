#pragma once
// A filled triangle as the rows of pixels it covers, for the software renderer: SDL fills
// a triangle by testing every pixel of its bounding box, while a row handed over as a
// one-pixel-high rectangle is filled by its plain (vectorised) fill — several times faster for
// the large flat-shaded faces the world painter draws.
//
// A pixel is covered when its centre lies inside the triangle; a centre exactly on an edge
// belongs to the triangle on that edge's right (x) or lower (y) side. Triangles that share an
// edge therefore cover every pixel along it exactly once: no gaps, no pixel drawn twice (which
// matters for translucent fills).

#include <SDL.h>

#include <vector>

#include "core/vector.h"

namespace tiltaim {

// Appends to `out` the rows of whole pixels of the triangle (a, b, c) (window pixels, either
// winding) that lie inside `clip`. A triangle with no area covers nothing.
void append_triangle_spans(Vec2 a, Vec2 b, Vec2 c, const SDL_Rect& clip,
                           std::vector<SDL_Rect>& out);

}  // namespace tiltaim
