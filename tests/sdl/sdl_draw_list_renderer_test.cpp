// The draw list renderer on SDL's software renderer, into a picture in memory: what reaches the
// pixels when the list does or does not cover the whole picture first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "core/colour.h"
#include "core/ui/draw_list.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/sdl_draw_list_renderer.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"

namespace tiltaim {
namespace {

constexpr int kWidth_px = 64;
constexpr int kHeight_px = 48;

class SoftwareTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth_px, kHeight_px, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    auto font = find_font_file();
    ASSERT_TRUE(font) << font.message();
    auto text = SdlText::open(renderer_, *font);
    ASSERT_TRUE(text) << text.message();
    text_ = std::move(*text);
    pictures_ = std::make_unique<SdlPictures>(renderer_, find_assets_dir());
    drawer_ = std::make_unique<SdlDrawListRenderer>(renderer_, *text_, *pictures_);
  }
  void TearDown() override {
    drawer_.reset();
    pictures_.reset();
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  // The pixel at (x, y) as 0xRRGGBB.
  Uint32 pixel(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const Uint32*>(row)[x] & 0xffffffu;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlPictures> pictures_;
  std::unique_ptr<SdlDrawListRenderer> drawer_;
};

constexpr Colour kRed{1, 0, 0, 1};
constexpr Colour kBlue{0, 0, 1, 1};
constexpr Colour kGreen{0, 1, 0, 1};

// Each frame starts from a picture full of the last frame's green.
struct FirstRectCase {
  const char* name;
  WindowRect rect;
  Colour colour;
  Uint32 corner;  // what the far corner shows
  Uint32 centre;
};

TEST_F(SoftwareTarget, TheBackgroundShowsWhereverTheListsFirstRectangleLeavesOrLetsItThrough) {
  const FirstRectCase cases[] = {
      {"covering opaque", {0, 0, kWidth_px, kHeight_px}, kRed, 0xff0000u, 0xff0000u},
      {"larger than the picture",
       {-5, -5, kWidth_px + 10, kHeight_px + 10},
       kRed,
       0xff0000u,
       0xff0000u},
      {"covering half the picture", {0, 0, kWidth_px / 2, kHeight_px}, kRed, 0x0000ffu, 0x0000ffu},
      {"covering, seen through", {0, 0, kWidth_px, kHeight_px}, {1, 0, 0, 0}, 0x0000ffu, 0x0000ffu},
  };
  for (const FirstRectCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList stale;
    stale.add_rect({0, 0, kWidth_px, kHeight_px}, kGreen);
    drawer_->draw(stale, kGreen);
    DrawList list;
    list.add_rect(c.rect, c.colour);
    drawer_->draw(list, kBlue);
    EXPECT_EQ(pixel(kWidth_px - 1, kHeight_px - 1), c.corner);
    EXPECT_EQ(pixel(kWidth_px / 2 + 1, kHeight_px / 2), c.centre);
  }
}

}  // namespace
}  // namespace tiltaim
