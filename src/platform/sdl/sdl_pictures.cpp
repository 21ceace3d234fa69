/*
 * Turns picture names into textures for one renderer, computing simple shapes in code and loading
 * the others from PNG files. A request goes through get(), which looks in the map, then among the
 * built-in shapes, then in the assets folder. The shapes are functions of the pixel position, most
 * of them signed distances, which shape() samples into the alpha of a white surface. Either source
 * yields a surface that becomes both a texture and a pixel copy, and solid() scans that copy
 * later. The map owns both until the destructor runs.
 */
#include "platform/sdl/sdl_pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/log.h"
#include "core/ui/pictures.h"
#include "core/utf8_path.h"

namespace tiltaim {
namespace {

// A white picture whose alpha is `coverage(x, y)` (0..1) at each pixel centre.
SDL_Surface* shape(int w, int h, const std::function<float(float, float)>& coverage) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const float a = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      // Colour stays white even where alpha is 0, so linear scaling brings no dark fringe into the
      // edges. A coverage of 0.5 gives 127.5, rounded to 128: 0x80FFFFFF.
      row[x] = (static_cast<Uint32>(std::lround(a * 255.0f)) << 24) | 0x00FFFFFFu;
    }
  }
  return s;
}

// Coverage of a pixel by a shape whose signed distance (pixels, negative inside) is `d`.
float from_distance(float d) {
  // Gives a ramp one pixel wide: 1 at half a pixel inside, 0.5 on the edge, 0 at half a pixel
  // outside. Values beyond 0..1 are left for shape() to clamp.
  return 0.5f - d;
}

float disc_distance(float x, float y, float radius) {
  return std::hypot(x - radius, y - radius) - radius;
}

// Signed distance to a rounded rectangle of w x h with corner radius r.
float rounded_distance(float x, float y, float w, float h, float r) {
  // Measures from the rectangle shrunk by r on each side, then takes r off again, which rounds the
  // corners. For 28 x 96 with r = 6, the centre gives qx = -8 and qy = -42, so the result is 0 - 8
  // - 6 = -14, the distance to the nearer side.
  const float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - r);
  const float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - r);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// A triangle pointing right, sampled 4 x 4 times per pixel.
float triangle_coverage(float x, float y) {
  constexpr float kLeft = 28.0f, kRight = 112.0f, kTop = 16.0f, kBottom = 112.0f;
  int inside = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const float px = x - 0.5f + (i + 0.5f) / 4.0f;
      const float py = y - 0.5f + (j + 0.5f) / 4.0f;
      const float t = (px - kLeft) / (kRight - kLeft);  // 0 at the base, 1 at the tip
      // The half height shrinks linearly towards the tip: at px = 70, t is 0.5 and half is 24, so
      // samples with py from 40 to 88 count.
      const float half = (kBottom - kTop) * 0.5f * (1.0f - t);
      const float mid = (kTop + kBottom) * 0.5f;
      inside += (t >= 0.0f && t <= 1.0f && std::fabs(py - mid) <= half) ? 1 : 0;
    }
  return static_cast<float>(inside) / 16.0f;
}

SDL_Surface* built_in(const std::string& name) {
  using namespace pictures;
  if (name == kDisc)
    return shape(128, 128, [](float x, float y) { return from_distance(disc_distance(x, y, 64)); });
  if (name == kRing)
    return shape(128, 128, [](float x, float y) {
      const float d = disc_distance(x, y, 64);  // -64 at the centre, 0 on the edge
      // Inside where d lies between -12 and 0, a band 12 pixels wide along the rim: d = -6 gives
      // -6, and d = -12 gives 0, its inner edge.
      return from_distance(std::fabs(d + 6.0f) - 6.0f);
    });
  if (name == kRounded)
    return shape(64, 64, [](float x, float y) {
      return from_distance(rounded_distance(x, y, 64, 64, kRoundedCornerPx));
    });
  if (name == kTriangleRight) return shape(128, 128, triangle_coverage);
  if (name == kPause)
    return shape(128, 128, [](float x, float y) {
      // Two bars 28 wide and 96 high with rounded ends, 20 apart, centred.
      const float left = rounded_distance(x - 26.0f, y - 16.0f, 28, 96, 6);
      const float right = rounded_distance(x - 74.0f, y - 16.0f, 28, 96, 6);
      // The smaller of two signed distances is the distance to their union.
      return from_distance(std::min(left, right));
    });
  return nullptr;
}

bool is_dir(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as no folder instead of
  // throwing.
  return std::filesystem::is_directory(p, ec);
}

}  // namespace

SdlPictures::SdlPictures(SDL_Renderer* renderer, std::string assets_dir)
    : renderer_(renderer), assets_dir_(std::move(assets_dir)) {}

SdlPictures::~SdlPictures() {
  // Must run while the renderer still exists, since destroying an SDL renderer frees its textures
  // too. Entries for missing pictures hold nulls, which SDL_FreeSurface accepts.
  for (auto& [name, picture] : pictures_) {
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    SDL_FreeSurface(picture.pixels);
  }
}

bool SdlPictures::Picture::solid(int x, int y, int w, int h) const {
  if (!pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pixels->w || y + h > pixels->h)
    return false;
  // Packs 16 bits per value, so 1, 2, 3, 4 becomes 0x0001000200030004. The bounds check above has
  // to come first: a negative value would spill into the other fields.
  const std::uint64_t key = (static_cast<std::uint64_t>(x) << 48) |
                            (static_cast<std::uint64_t>(y) << 32) |
                            (static_cast<std::uint64_t>(w) << 16) | static_cast<std::uint64_t>(h);
  if (auto it = solid_parts.find(key); it != solid_parts.end()) return it->second;
  bool all = true;
  for (int row = y; row < y + h && all; ++row) {
    const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                    row * pixels->pitch);
    for (int col = x; col < x + w && all; ++col) all = p[col] == 0xFFFFFFFFu;
  }
  solid_parts[key] = all;
  return all;
}

const SdlPictures::Picture* SdlPictures::get(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = pictures_.find(name); it != pictures_.end())
    return it->second.texture ? &it->second : nullptr;
  // The entry goes in before loading, so each failure below leaves a null texture that later calls
  // recognise without trying or logging again. References into an unordered_map survive rehashing,
  // so returned pointers stay good as more pictures are added.
  Picture& picture = pictures_[name];
  SDL_Surface* surface = built_in(name);
  // Only plain names: a picture name never reaches outside the assets folder.
  const bool plain = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  if (!surface && plain && !assets_dir_.empty())
    surface = IMG_Load(utf8_of(path_from_utf8(assets_dir_) / (name + ".png")).c_str());
  if (!surface) {
    log_warning("picture '" + name + "' not found (no built-in shape, no " + name +
                ".png in the assets folder '" + assets_dir_ + "'): drawn as a plain rectangle");
    return nullptr;
  }
  picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  picture.size_px = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  // If this conversion fails, pixels is null and solid() answers false, while the texture can
  // still be drawn.
  picture.pixels = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!picture.texture) {
    log_warning("picture '" + name + "' cannot be made a texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  return &picture;
}

std::string find_assets_dir() {
  // A value set here is returned without checking that the folder exists; an empty one counts as
  // unset.
  if (const char* env = std::getenv("TILTAIM_ASSETS"); env && *env) return env;
  char* base = SDL_GetBasePath();
  if (!base) return {};
  const std::filesystem::path exe_dir = path_from_utf8(base);
  SDL_free(base);
  // SDL's base path ends in a separator, so the first parent_path() only strips that and the
  // second goes up a folder: /a/build/ leads to /a/assets.
  for (const auto& candidate : {exe_dir / "assets", exe_dir.parent_path().parent_path() / "assets"})
    if (is_dir(candidate)) return utf8_of(candidate);
  return {};
}

}  // namespace tiltaim
