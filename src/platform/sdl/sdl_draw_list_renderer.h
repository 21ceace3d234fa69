#pragma once
// Turns a draw list into SDL_Renderer calls and nothing else: rectangles as filled rectangles,
// images as the rectangles or (a radial fill) triangles core/ui/image_geometry.h shapes them
// into (copies of the picture tinted by the colour, or filled rectangles without a picture),
// triangle lists through SDL_RenderGeometry, text lines from the text cache tinted by their
// colour, clips as the renderer's clip rectangle. Rectangles go through the renderer's copy and
// fill paths because the software renderer fills triangles several times slower; for the same
// reason, on the software renderer the opaque flat triangles are written into its target as
// rows of pixels (below).
//
// On the software renderer, a static layer that starts the list and covers the target opaque
// (the world's background and room) is drawn once into a texture of the target's size and,
// while its commands, the target's size and scale stay the same, drawn again from there with
// one copy: in software, filling the room's triangles costs several copies of the whole picture.

#include <SDL.h>

#include <span>
#include <vector>

#include "core/colour.h"
#include "core/ui/draw_list.h"
#include "core/ui/image_geometry.h"

namespace tiltaim {

class SdlPictures;
class SdlText;

class SdlDrawListRenderer {
 public:
  // `software_surface`: the picture in memory a software renderer draws into, when it was made
  // for one (SDL_CreateSoftwareRenderer); a window's software renderer finds its own.
  SdlDrawListRenderer(SDL_Renderer* renderer, SdlText& text, SdlPictures& pictures,
                      SDL_Surface* software_surface = nullptr);
  ~SdlDrawListRenderer();
  SdlDrawListRenderer(const SdlDrawListRenderer&) = delete;
  SdlDrawListRenderer& operator=(const SdlDrawListRenderer&) = delete;

  // Clears the target to `background`, then draws every command of `list` in order; with an
  // `area`, only the pixels within it change (the rest keeps what was drawn before).
  void draw(const DrawList& list, Colour background, const SDL_Rect* area = nullptr);
  // Whether this is SDL's software renderer (its target keeps its pixels between frames).
  bool software() const { return software_; }

 private:
  void draw_commands(const DrawList& list, size_t first, size_t end);
  // Draws the list's static layer from its kept picture, drawing that again first when the
  // layer or the target changed. False when the renderer cannot keep one (nothing drawn then).
  bool draw_static_layer(const DrawList& list, int width_px, int height_px, float scale_x,
                         float scale_y);
  // Whether the layer's commands and vertices are those of the kept picture; leaves them in
  // next_layer_commands_ and next_layer_vertices_.
  bool same_layer(const DrawList& list);
  void draw_image(const ImageCommand& image);
  void fill(const WindowRect& rect, SDL_Color colour);
  void draw_text(const TextCommand& text);
  void draw_triangles(const DrawList& list, const TrianglesCommand& triangles);
  void push_clip(const WindowRect& rect);
  void pop_clip();
  void apply_clip();
  // The triangles, textured with `texture` (may be nullptr).
  void submit(std::span<const DrawVertex> vertices, SDL_Texture* texture);
  // The surface plain triangles are written into as rows of pixels this frame, or nullptr.
  SDL_Surface* rows_target(int width_px, int height_px, float scale_x, float scale_y) const;
  // Writes sdl_vertices_'s triangles [first, end) (opaque, one colour each) into rows_target_.
  void fill_rows(size_t first, size_t end);

  SDL_Renderer* renderer_;
  SdlText& text_;
  SdlPictures& pictures_;
  std::vector<WindowRect> clips_;
  std::vector<ImageQuad> quads_;          // scratch: one image's rectangles
  std::vector<DrawVertex> vertices_;      // scratch: one image's triangles
  std::vector<SDL_Vertex> sdl_vertices_;  // scratch: the same for SDL

  // A software renderer drawing at scale 1 into a surface of 32-bit pixels: opaque flat
  // triangles are written into it as rows of pixels. SDL's software triangle fill tests every
  // pixel of a triangle's bounding box (twice a face's area for its two halves, more when it
  // is turned), and its rectangle fill writes past the cache, which costs more than it saves
  // for rows a few dozen pixels long: the mini-game's faces fill several times faster so.
  SDL_Surface* software_surface_;
  bool software_ = false;
  SDL_Surface* rows_target_ = nullptr;  // this frame's, while drawing to the target itself
  SDL_Rect target_rect_{};              // the target, or the area drawn in, in its pixels
  bool has_area_ = false;               // only target_rect_ is drawn in
  SDL_Rect rows_clip_{};                // the current clip within it

  // The kept picture of the static layer, and what it shows.
  Uint32 layer_format_;  // the target's own, so the copy needs no conversion
  SDL_Texture* layer_ = nullptr;
  // Not on this renderer, or it cannot draw into a texture: the layer is drawn as it is.
  bool layer_failed_ = false;
  int layer_w_px_ = 0, layer_h_px_ = 0;
  float layer_scale_x_ = 0.0f, layer_scale_y_ = 0.0f;
  std::vector<DrawCommand> layer_commands_, next_layer_commands_;
  std::vector<DrawVertex> layer_vertices_, next_layer_vertices_;
};

}  // namespace tiltaim
