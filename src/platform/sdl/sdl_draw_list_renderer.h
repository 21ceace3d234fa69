#pragma once
// Turns a draw list into SDL_Renderer calls and nothing else: rectangles as filled rectangles,
// images as the rectangles or (a radial fill) triangles core/ui/image_geometry.h shapes them
// into (copies of the picture tinted by the colour, or filled rectangles without a picture),
// triangle lists through SDL_RenderGeometry, text lines from the text cache tinted by their
// colour, clips as the renderer's clip rectangle. Rectangles go through the renderer's copy and
// fill paths because the software renderer fills triangles several times slower.

#include <SDL.h>

#include <vector>

#include "core/colour.h"
#include "core/ui/draw_list.h"
#include "core/ui/image_geometry.h"

namespace tiltaim {

class SdlPictures;
class SdlText;

class SdlDrawListRenderer {
 public:
  SdlDrawListRenderer(SDL_Renderer* renderer, SdlText& text, SdlPictures& pictures)
      : renderer_(renderer), text_(text), pictures_(pictures) {}

  // Clears the target to `background`, then draws every command of `list` in order.
  void draw(const DrawList& list, Colour background);

 private:
  void draw_image(const ImageCommand& image);
  void fill(const WindowRect& rect, SDL_Color colour);
  void draw_text(const TextCommand& text);
  void draw_triangles(const DrawList& list, const TrianglesCommand& triangles);
  void push_clip(const WindowRect& rect);
  void pop_clip();
  void apply_clip();
  // The triangles in `vertices_`, textured with `texture` (may be nullptr).
  void submit(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  SdlText& text_;
  SdlPictures& pictures_;
  std::vector<WindowRect> clips_;
  std::vector<ImageQuad> quads_;          // scratch: one image's rectangles
  std::vector<DrawVertex> vertices_;      // scratch: one command's triangles
  std::vector<SDL_Vertex> sdl_vertices_;  // scratch: the same for SDL
};

}  // namespace tiltaim
