#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace tiltaim {
namespace {

int pixel_size(float font_size_px) {
  return std::clamp(static_cast<int>(std::lround(font_size_px)), 1, 1000);
}

}  // namespace

Result<std::unique_ptr<SdlText>> SdlText::open(SDL_Renderer* renderer, std::string font_path) {
  if (TTF_Init() != 0) return Error{std::string("cannot start SDL2_ttf: ") + TTF_GetError()};
  std::unique_ptr<SdlText> text(new SdlText(renderer, std::move(font_path)));
  // Opening one size now makes a bad font file an error here rather than blank text later.
  if (!text->font(14.0f))
    return Error{"cannot open the font file " + text->font_path_ + ": " + TTF_GetError()};
  return text;
}

SdlText::~SdlText() {
  for (auto& [key, cached] : lines_)
    if (cached.line.texture) SDL_DestroyTexture(cached.line.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  TTF_Quit();
}

TTF_Font* SdlText::font(float font_size_px) const {
  const int size = pixel_size(font_size_px);
  if (auto it = fonts_.find(size); it != fonts_.end()) return it->second;
  // SDL2_ttf's point sizes are pixels at its 72 dots per inch: the em is `size` pixels high.
  TTF_Font* f = TTF_OpenFont(font_path_.c_str(), size);
  if (f) fonts_[size] = f;
  return f;
}

const std::string& SdlText::key_for(std::string_view text, float font_size_px) const {
  const int size = pixel_size(font_size_px);
  key_.assign(reinterpret_cast<const char*>(&size), sizeof size);
  key_.append(text);
  return key_;
}

float SdlText::line_width_px(std::string_view utf8, float font_size_px) const {
  if (utf8.empty()) return 0.0f;
  const std::string& key = key_for(utf8, font_size_px);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  TTF_Font* f = font(font_size_px);
  if (!f) return 0.0f;
  int w = 0;
  int h = 0;
  const std::string text(utf8);
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) w = 0;
  // A text that changes every frame must not grow the table without end.
  if (widths_.size() > 4096) widths_.clear();
  widths_.emplace(key, static_cast<float>(w));
  return static_cast<float>(w);
}

float SdlText::line_height_px(float font_size_px) const {
  TTF_Font* f = font(font_size_px);
  return f ? static_cast<float>(TTF_FontLineSkip(f)) : font_size_px * 1.17f;
}

SdlText::Line SdlText::line(std::string_view text, float font_size_px) {
  if (text.empty()) return {};
  key_for(text, font_size_px);
  if (auto it = lines_.find(key_); it != lines_.end()) {
    it->second.last_used_frame = frame_;
    return it->second.line;
  }
  Line line;
  if (TTF_Font* f = font(font_size_px)) {
    const std::string s(text);
    if (SDL_Surface* surface =
            TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
      line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      line.width_px = surface->w;
      line.height_px = surface->h;
      SDL_FreeSurface(surface);
      if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
      ++rendered_;
    }
  }
  // Failures are cached too (a null texture), so a line that cannot render is not retried
  // every frame.
  lines_[key_] = {line, frame_};
  return line;
}

void SdlText::end_frame() {
  ++frame_;
  for (auto it = lines_.begin(); it != lines_.end();) {
    if (frame_ - it->second.last_used_frame > kUnusedFramesKept) {
      if (it->second.line.texture) SDL_DestroyTexture(it->second.line.texture);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tiltaim
