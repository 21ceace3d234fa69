#pragma once
// Test support: a PNG read back (SDL2_image) and its pixels compared with the theme's colours,
// for the tests that check what a window drew through its screenshots.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "core/colour.h"

namespace tiltaim {

struct Pixel {
  int r, g, b;
};

// Reads a PNG back and answers its pixels.
class Picture {
 public:
  explicit Picture(const std::string& path) : surface_(IMG_Load(path.c_str())) {
    if (surface_) converted_ = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    SDL_FreeSurface(converted_);
    SDL_FreeSurface(surface_);
  }
  bool ok() const { return converted_ != nullptr; }
  int width() const { return converted_->w; }
  int height() const { return converted_->h; }
  Pixel at(int x, int y) const {
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(converted_->pixels) + y * converted_->pitch);
    const Uint32 p = row[x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
  }

 private:
  SDL_Surface* surface_;
  SDL_Surface* converted_ = nullptr;
};

inline void expect_near(Pixel actual, Colour expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r * 255.0f, 3.0f) << what;
  EXPECT_NEAR(actual.g, expected.g * 255.0f, 3.0f) << what;
  EXPECT_NEAR(actual.b, expected.b * 255.0f, 3.0f) << what;
}

}  // namespace tiltaim
