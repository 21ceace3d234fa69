#pragma once
// Text for one renderer with SDL2_ttf: measurement for layout (installed as
// platform().text_measurer) and one texture per line of text and pixel size, white glyphs that
// the drawing tints with the text's colour, so a colour change renders nothing new. A texture is
// made the first time its line is drawn and kept while it is drawn; one not drawn for
// kUnusedFramesKept frames is released, so a changing text (a clock) does not pile up textures.
// Supports: UTF-8, any pixel size (rounded to whole pixels), one font file. Does not: fallback
// fonts for scripts the font lacks (those glyphs show as boxes), kerning across cached lines.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/result.h"
#include "core/ui/text_measurer.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace tiltaim {

class SdlText final : public TextMeasurer {
 public:
  static constexpr long kUnusedFramesKept = 120;

  // Opens SDL2_ttf with the font file at `font_path`; the error says what is wrong with it.
  static Result<std::unique_ptr<SdlText>> open(SDL_Renderer* renderer, std::string font_path);
  ~SdlText() override;
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  float line_width_px(std::string_view utf8, float font_size_px) const override;
  float line_height_px(float font_size_px) const override;

  struct Line {
    SDL_Texture* texture = nullptr;  // nullptr: nothing to draw (empty, or rendering failed)
    int width_px = 0;
    int height_px = 0;
  };
  // The texture of `text` at `font_size_px`; valid until end_frame() releases it.
  Line line(std::string_view text, float font_size_px);
  // Ends a frame: releases textures that were not drawn for kUnusedFramesKept frames.
  void end_frame();

  size_t cached_lines() const { return lines_.size(); }
  // How many lines were rendered into textures since the start (for tests and benchmarks).
  long rendered_lines() const { return rendered_; }

 private:
  SdlText(SDL_Renderer* renderer, std::string font_path)
      : renderer_(renderer), font_path_(std::move(font_path)) {}
  TTF_Font* font(float font_size_px) const;
  const std::string& key_for(std::string_view text, float font_size_px) const;

  struct Cached {
    Line line;
    long last_used_frame = 0;
  };
  SDL_Renderer* renderer_;
  std::string font_path_;
  mutable std::unordered_map<int, TTF_Font*> fonts_;  // by pixel size
  std::unordered_map<std::string, Cached> lines_;     // by size and text
  // Widths by size and text: layout measures every text each frame, and most never change.
  mutable std::unordered_map<std::string, float> widths_;
  mutable std::string key_;  // scratch for lookups
  long frame_ = 0;
  long rendered_ = 0;
};

}  // namespace tiltaim
