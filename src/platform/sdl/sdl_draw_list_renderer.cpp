#include "platform/sdl/sdl_draw_list_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "core/ui/image_geometry.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/triangle_rows.h"

namespace tiltaim {
namespace {

Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color to_sdl(Colour c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

bool same_colour(SDL_Color a, SDL_Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The whole pixels a clip covers (a pixel is in when any part of it is).
SDL_Rect pixel_rect(const WindowRect& r) {
  const int x0 = static_cast<int>(std::floor(r.x));
  const int y0 = static_cast<int>(std::floor(r.y));
  const int x1 = static_cast<int>(std::ceil(r.right()));
  const int y1 = static_cast<int>(std::ceil(r.bottom()));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The rectangle between its edges rounded to whole pixels. Neighbouring slices round their
// shared edge the same way, so no pixel column between them is left undrawn or drawn twice
// (the software renderer rounds each rectangle's position and size on its own otherwise).
WindowRect snapped(const WindowRect& r) {
  const float x0 = std::round(r.x);
  const float y0 = std::round(r.y);
  return {x0, y0, std::round(r.right()) - x0, std::round(r.bottom()) - y0};
}

// Whether the list starts by painting the whole target opaque (the world's background does), so
// clearing first would only fill every pixel twice: in software, a full pass over the picture.
bool starts_opaque_over(const DrawList& list, float width_px, float height_px) {
  if (list.commands().empty()) return false;
  const auto* rect = std::get_if<RectCommand>(&list.commands().front());
  return rect && to_sdl(rect->colour).a == 255 && rect->rect.x <= 0.0f && rect->rect.y <= 0.0f &&
         rect->rect.right() >= width_px && rect->rect.bottom() >= height_px;
}

}  // namespace

SdlDrawListRenderer::SdlDrawListRenderer(SDL_Renderer* renderer, SdlText& text,
                                         SdlPictures& pictures, SDL_Surface* software_surface)
    : renderer_(renderer), text_(text), pictures_(pictures), software_surface_(software_surface) {
  // A window's renderer draws into the window's format; the software renderer on a picture in
  // memory has no window, and the pictures made for it here are RGB888 (bench, tests).
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  const Uint32 window_format =
      window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  layer_format_ =
      window_format != SDL_PIXELFORMAT_UNKNOWN ? window_format : Uint32{SDL_PIXELFORMAT_RGB888};
  // Only software fills triangles slower than it copies a picture: for OpenGL on Mesa's
  // llvmpipe the copy of a whole window costs more than the room's few triangles.
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  layer_failed_ = !software_;
}

SdlDrawListRenderer::~SdlDrawListRenderer() {
  if (layer_) SDL_DestroyTexture(layer_);
}

void SdlDrawListRenderer::draw(const DrawList& list, Colour background, const SDL_Rect* area) {
  clips_.clear();
  const SDL_Color bg = to_sdl(background);
  // The target's size in the list's pixels (the renderer may scale them).
  int output_w = 0, output_h = 0;
  float scale_x = 1.0f, scale_y = 1.0f;
  SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
  SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
  const float width_px = static_cast<float>(output_w) / scale_x;
  const float height_px = static_cast<float>(output_h) / scale_y;
  rows_target_ = rows_target(output_w, output_h, scale_x, scale_y);
  target_rect_ = {0, 0, output_w, output_h};
  if (area) {
    const SDL_Rect whole = target_rect_;
    if (!SDL_IntersectRect(area, &whole, &target_rect_)) return;
  }
  has_area_ = area != nullptr;
  rows_clip_ = target_rect_;
  SDL_RenderSetClipRect(renderer_, has_area_ ? &target_rect_ : nullptr);
  const bool opaque = starts_opaque_over(list, width_px, height_px);
  const CommandRange layer = list.static_layer();
  size_t first = 0;
  if (opaque && layer.first == 0 && layer.count > 0 &&
      draw_static_layer(list, output_w, output_h, scale_x, scale_y)) {
    first = layer.count;
  } else if (!opaque) {
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    if (has_area_) {
      // A clear ignores the clip.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &target_rect_);
    } else {
      SDL_RenderClear(renderer_);
    }
  }
  draw_commands(list, first, list.commands().size());
  SDL_RenderSetClipRect(renderer_, nullptr);
  has_area_ = false;
}

SDL_Surface* SdlDrawListRenderer::rows_target(int width_px, int height_px, float scale_x,
                                              float scale_y) const {
  // Whole pixels of the list are whole pixels of the target only at scale 1.
  if (!software_ || scale_x != 1.0f || scale_y != 1.0f || SDL_GetRenderTarget(renderer_))
    return nullptr;
  SDL_Surface* surface = software_surface_;
  if (!surface) {
    // A window's software renderer draws straight into the window's surface.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    surface = window ? SDL_GetWindowSurface(window) : nullptr;
  }
  if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) ||
      surface->format->BytesPerPixel != 4 || surface->w != width_px || surface->h != height_px)
    return nullptr;
  return surface;
}

void SdlDrawListRenderer::draw_commands(const DrawList& list, size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    const DrawCommand& command = list.commands()[i];
    // An empty clip hides everything up to its pop; the pops themselves must still run.
    const bool hidden = !clips_.empty() && (clips_.back().w <= 0.0f || clips_.back().h <= 0.0f);
    if (const auto* rect = std::get_if<RectCommand>(&command)) {
      if (!hidden) fill(rect->rect, to_sdl(rect->colour));
    } else if (const auto* image = std::get_if<ImageCommand>(&command)) {
      if (!hidden) draw_image(*image);
    } else if (const auto* text = std::get_if<TextCommand>(&command)) {
      if (!hidden) draw_text(*text);
    } else if (const auto* triangles = std::get_if<TrianglesCommand>(&command)) {
      if (!hidden) draw_triangles(list, *triangles);
    } else if (const auto* push = std::get_if<ClipPushCommand>(&command)) {
      push_clip(push->rect);
    } else if (std::holds_alternative<ClipPopCommand>(command)) {
      pop_clip();
    }
  }
}

bool SdlDrawListRenderer::same_layer(const DrawList& list) {
  const CommandRange layer = list.static_layer();
  next_layer_commands_.assign(
      list.commands().begin() + static_cast<std::ptrdiff_t>(layer.first),
      list.commands().begin() + static_cast<std::ptrdiff_t>(layer.first + layer.count));
  next_layer_vertices_.clear();
  for (const DrawCommand& command : next_layer_commands_)
    if (const auto* triangles = std::get_if<TrianglesCommand>(&command)) {
      const std::span<const DrawVertex> v = list.vertices_of(*triangles);
      next_layer_vertices_.insert(next_layer_vertices_.end(), v.begin(), v.end());
    }
  return next_layer_commands_ == layer_commands_ && next_layer_vertices_ == layer_vertices_;
}

bool SdlDrawListRenderer::draw_static_layer(const DrawList& list, int width_px, int height_px,
                                            float scale_x, float scale_y) {
  if (layer_failed_) return false;
  const bool same_target = layer_ && width_px == layer_w_px_ && height_px == layer_h_px_ &&
                           scale_x == layer_scale_x_ && scale_y == layer_scale_y_;
  if (!same_layer(list) || !same_target) {
    if (!same_target) {
      if (layer_) SDL_DestroyTexture(layer_);
      layer_ = SDL_CreateTexture(renderer_, layer_format_, SDL_TEXTUREACCESS_TARGET, width_px,
                                 height_px);
      layer_w_px_ = width_px;
      layer_h_px_ = height_px;
      layer_scale_x_ = scale_x;
      layer_scale_y_ = scale_y;
    }
    if (!layer_ || SDL_SetRenderTarget(renderer_, layer_) != 0) {
      if (layer_) SDL_DestroyTexture(layer_);
      layer_ = nullptr;
      layer_failed_ = true;
      layer_commands_.clear();
      return false;
    }
    // A texture target starts at scale 1; the list's pixels are the window's.
    SDL_RenderSetScale(renderer_, scale_x, scale_y);
    const CommandRange layer = list.static_layer();
    // The whole layer, whatever part of the target this frame draws in.
    SDL_Surface* const rows_target = std::exchange(rows_target_, nullptr);
    const bool has_area = std::exchange(has_area_, false);
    draw_commands(list, layer.first, layer.first + layer.count);
    rows_target_ = rows_target;
    has_area_ = has_area;
    SDL_SetRenderTarget(renderer_, nullptr);  // back to the window, its scale and clip
    std::swap(layer_commands_, next_layer_commands_);
    std::swap(layer_vertices_, next_layer_vertices_);
  }
  SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
  return true;
}

void SdlDrawListRenderer::draw_image(const ImageCommand& image) {
  const SdlPictures::Picture* picture = pictures_.get(image.picture);
  const Vec2 picture_size = picture ? picture->size_px : Vec2{};
  quads_.clear();
  if (!image_quads(image, picture_size, quads_)) {
    vertices_.clear();
    image_triangles(image, picture_size, vertices_);
    submit(vertices_, picture ? picture->texture : nullptr);
    return;
  }
  const SDL_Color c = to_sdl(image.colour);
  if (!picture) {
    for (const ImageQuad& q : quads_) fill(snapped(q.rect), c);
    return;
  }
  SDL_SetTextureColorMod(picture->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(picture->texture, c.a);
  for (const ImageQuad& quad : quads_) {
    const ImageQuad q{snapped(quad.rect), quad.uv_min, quad.uv_max};
    if (q.rect.w <= 0.0f || q.rect.h <= 0.0f) continue;
    // Whole source pixels: a slice's edge lands on a pixel boundary of the picture.
    const SDL_Rect from{static_cast<int>(std::lround(q.uv_min.x * picture_size.x)),
                        static_cast<int>(std::lround(q.uv_min.y * picture_size.y)),
                        static_cast<int>(std::lround((q.uv_max.x - q.uv_min.x) * picture_size.x)),
                        static_cast<int>(std::lround((q.uv_max.y - q.uv_min.y) * picture_size.y))};
    if (from.w <= 0 || from.h <= 0) continue;
    if (picture->solid(from.x, from.y, from.w, from.h)) {
      fill(q.rect, c);
    } else {
      const SDL_FRect to{q.rect.x, q.rect.y, q.rect.w, q.rect.h};
      SDL_RenderCopyF(renderer_, picture->texture, &from, &to);
    }
  }
}

void SdlDrawListRenderer::fill(const WindowRect& rect, SDL_Color c) {
  // An opaque fill replaces what is below: the renderer's plain fill, much faster in software
  // than a blend that changes nothing.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect to{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(renderer_, &to);
}

void SdlDrawListRenderer::draw_text(const TextCommand& text) {
  const SdlText::Line line = text_.line(text.text, text.font_size_px);
  if (!line.texture) return;
  const SDL_Color c = to_sdl(text.colour);
  SDL_SetTextureColorMod(line.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(line.texture, c.a);
  // Whole pixels, so the glyphs stay as sharp as they were rendered.
  const SDL_Rect to{static_cast<int>(std::lround(text.position_px.x)),
                    static_cast<int>(std::lround(text.position_px.y)), line.width_px,
                    line.height_px};
  SDL_RenderCopy(renderer_, line.texture, nullptr, &to);
}

void SdlDrawListRenderer::draw_triangles(const DrawList& list, const TrianglesCommand& triangles) {
  const SdlPictures::Picture* picture = pictures_.get(triangles.picture);
  submit(list.vertices_of(triangles), picture ? picture->texture : nullptr);
}

void SdlDrawListRenderer::submit(std::span<const DrawVertex> vertices, SDL_Texture* texture) {
  if (vertices.empty()) return;
  sdl_vertices_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const DrawVertex& d = vertices[i];
    sdl_vertices_[i] = {{d.position_px.x, d.position_px.y}, to_sdl(d.colour), {d.uv.x, d.uv.y}};
  }
  if (texture) {
    SDL_RenderGeometry(renderer_, texture, sdl_vertices_.data(),
                       static_cast<int>(sdl_vertices_.size()), nullptr, 0);
    return;
  }
  const size_t count = sdl_vertices_.size() / 3 * 3;
  // Opaque triangles of one colour: written as rows of pixels, when the target allows.
  const auto as_rows = [&](size_t t) {
    const SDL_Color c = sdl_vertices_[t].color;
    return rows_target_ && c.a == 255 && same_colour(c, sdl_vertices_[t + 1].color) &&
           same_colour(c, sdl_vertices_[t + 2].color);
  };
  // Plain triangles take the renderer's draw blend mode: none for opaque ones, whose software
  // fill then writes the colour, and blending only for the runs of translucent ones (in
  // software each of those is filled on a picture of its own and blended in).
  const auto opaque = [&](size_t t) {
    return sdl_vertices_[t].color.a == 255 && sdl_vertices_[t + 1].color.a == 255 &&
           sdl_vertices_[t + 2].color.a == 255;
  };
  for (size_t run = 0; run < count;) {
    size_t end = run + 3;
    if (as_rows(run)) {
      while (end < count && as_rows(end)) end += 3;
      fill_rows(run, end);
    } else {
      const bool run_opaque = opaque(run);
      while (end < count && !as_rows(end) && opaque(end) == run_opaque) end += 3;
      SDL_SetRenderDrawBlendMode(renderer_, run_opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer_, nullptr, sdl_vertices_.data() + run,
                         static_cast<int>(end - run), nullptr, 0);
    }
    run = end;
  }
}

void SdlDrawListRenderer::fill_rows(size_t first, size_t end) {
  // What the renderer was asked to draw before lands first.
  SDL_RenderFlush(renderer_);
  SDL_Surface& target = *rows_target_;
  auto* const pixels = static_cast<Uint8*>(target.pixels);
  // Mapped again only when the colour changes (a face's halves share theirs); the triangles are
  // opaque, so the transparent start never matches.
  SDL_Color mapped_colour{0, 0, 0, 0};
  Uint32 pixel = 0;
  for (size_t t = first; t < end; t += 3) {
    const SDL_Vertex* v = &sdl_vertices_[t];
    const SDL_Color c = v[0].color;
    if (!same_colour(c, mapped_colour)) {
      pixel = SDL_MapRGBA(target.format, c.r, c.g, c.b, c.a);
      mapped_colour = c;
    }
    for_each_triangle_row({v[0].position.x, v[0].position.y}, {v[1].position.x, v[1].position.y},
                          {v[2].position.x, v[2].position.y}, rows_clip_.x, rows_clip_.y,
                          rows_clip_.x + rows_clip_.w, rows_clip_.y + rows_clip_.h,
                          [&](int y, int first_x, int end_x) {
                            auto* row = reinterpret_cast<Uint32*>(pixels + y * target.pitch);
                            std::fill(row + first_x, row + end_x, pixel);
                          });
  }
}

void SdlDrawListRenderer::push_clip(const WindowRect& rect) {
  clips_.push_back(rect);
  apply_clip();
}

void SdlDrawListRenderer::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
  apply_clip();
}

void SdlDrawListRenderer::apply_clip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, has_area_ ? &target_rect_ : nullptr);
    rows_clip_ = target_rect_;
    return;
  }
  SDL_Rect r = pixel_rect(clips_.back());
  if (!SDL_IntersectRect(&r, &target_rect_, &rows_clip_)) rows_clip_ = {0, 0, 0, 0};
  // Within the area drawn in; an empty clip rectangle draws nothing.
  if (has_area_) r = rows_clip_;
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace tiltaim
