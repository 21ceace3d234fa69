#pragma once
// The pictures a window draws, as textures of one renderer: the built-in shapes of
// core/ui/pictures.h, drawn here with smooth edges, and the program's picture files (NAME.png in
// the assets folder) through SDL2_image. Each is made once, on first use.
// Supports: PNG files with transparency, pictures shared by any number of images. Does not:
// reload a file that changed, pictures larger than the renderer's texture limit.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/vector.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace tiltaim {

class SdlPictures {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    Vec2 size_px;                   // picture pixels
    SDL_Surface* pixels = nullptr;  // a copy in ARGB8888, for solid()
    // Whether every pixel of the part (picture pixels) is opaque white, so that the part can
    // be drawn as a filled rectangle of the image's colour instead of a stretched copy (a
    // sliced panel's edges and centre: much faster on the software renderer). Cached per part.
    bool solid(int x, int y, int w, int h) const;
    mutable std::unordered_map<std::uint64_t, bool> solid_parts;
  };

  // `assets_dir`: where NAME.png files are looked for; empty: no files, built-in shapes only.
  SdlPictures(SDL_Renderer* renderer, std::string assets_dir);
  ~SdlPictures();
  SdlPictures(const SdlPictures&) = delete;
  SdlPictures& operator=(const SdlPictures&) = delete;

  // The picture called `name`, or nullptr (logged once per name) when there is none: the image
  // then draws as a plain rectangle.
  const Picture* get(const std::string& name);

 private:
  SDL_Renderer* renderer_;
  std::string assets_dir_;
  std::unordered_map<std::string, Picture> pictures_;  // a null texture: known to be missing
};

// Where the program's assets are: $TILTAIM_ASSETS, else "assets" beside the executable or one
// folder above it (the build folder inside the source tree); empty when none exists.
std::string find_assets_dir();

}  // namespace tiltaim
