// The draw list renderer on SDL's software renderer, into a picture in memory: what reaches the
// pixels when the list does or does not cover the whole picture first, and a kept static layer
// that is drawn again whenever it changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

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
    // Given its picture, the drawer writes plain triangles into it as rows of pixels.
    drawer_ = std::make_unique<SdlDrawListRenderer>(renderer_, *text_, *pictures_, surface_);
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

// Plain triangles written as rows of pixels look as SDL's own triangle fill draws them: the same
// colours inside every shape (opaque, translucent over another, shaded across, cut by a clip),
// differing at most along the edges, where the two decide a pixel half in differently.
TEST_F(SoftwareTarget, PlainTrianglesShowAsSdlsOwnTriangleFillDrawsThem) {
  DrawList list;
  list.add_rect({0, 0, kWidth_px, kHeight_px}, kBlue);
  const Colour orange{1, 0.5f, 0, 1};
  const DrawVertex turned_square[6] = {{{20, 2}, orange, {}},  {{38, 20}, orange, {}},
                                       {{20, 38}, orange, {}}, {{20, 2}, orange, {}},
                                       {{20, 38}, orange, {}}, {{2, 20}, orange, {}}};
  list.add_triangles(turned_square);
  const Colour see_through{1, 1, 1, 0.5f};
  const DrawVertex veil[3] = {
      {{4, 4}, see_through, {}}, {{30, 4}, see_through, {}}, {{4, 30}, see_through, {}}};
  list.add_triangles(veil);
  const DrawVertex shaded[3] = {{{44, 2}, kRed, {}}, {{62, 2}, kGreen, {}}, {{44, 20}, kRed, {}}};
  list.add_triangles(shaded);
  list.push_clip({40, 30, 24, 10});
  const DrawVertex cut[3] = {
      {{40, 24}, kGreen, {}}, {{63, 24}, kGreen, {}}, {{40, 47}, kGreen, {}}};
  list.add_triangles(cut);
  list.pop_clip();

  drawer_->draw(list, kRed);
  std::vector<Uint32> rows(kWidth_px * kHeight_px);
  for (int y = 0; y < kHeight_px; ++y)
    for (int x = 0; x < kWidth_px; ++x) rows[y * kWidth_px + x] = pixel(x, y);
  // The same list through a drawer that leaves every triangle to SDL.
  SdlDrawListRenderer sdl_only(renderer_, *text_, *pictures_);
  sdl_only.draw(list, kRed);

  struct Spot {
    const char* what;
    int x, y;
    Uint32 colour;  // 0: blended by SDL, whatever its arithmetic makes of it
  };
  const Spot spots[] = {
      {"the turned square", 30, 20, 0xff8000u},
      {"the veil over the square", 16, 16, 0},
      {"the veil over the background", 6, 6, 0},
      {"the clipped triangle inside its clip", 44, 32, 0x00ff00u},
      {"the clipped triangle outside its clip", 44, 27, 0x0000ffu},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(rows[s.y * kWidth_px + s.x], pixel(s.x, s.y)) << s.what;
    if (s.colour) {
      EXPECT_EQ(pixel(s.x, s.y), s.colour) << s.what;
    }
  }
  EXPECT_NE(pixel(16, 16), 0xff8000u) << "the veil shows over the square";
  EXPECT_NE(pixel(6, 6), 0x0000ffu) << "the veil shows over the background";
  EXPECT_EQ(rows[5 * kWidth_px + 47], pixel(47, 5)) << "inside the shaded triangle";
  int differing = 0;
  for (int y = 0; y < kHeight_px; ++y)
    for (int x = 0; x < kWidth_px; ++x) differing += rows[y * kWidth_px + x] != pixel(x, y);
  EXPECT_LT(differing, 120) << "more than an edge's worth of pixels";
}

// Frame after frame: a static layer (a background and a triangle in the top-left corner), then a
// square drawn over it. The square moves, and the layer's colours, triangle and scale change:
// each frame shows exactly its own list.
TEST_F(SoftwareTarget, AStaticLayerShowsAsItIsInEveryFrameWhetherKeptOrChanged) {
  struct Frame {
    const char* name;
    Colour background, triangle;
    float triangle_px;  // its legs, from the corner
    float square_x_px;  // its left edge; 16 px wide, at the bottom
    float scale = 1.0f;
  };
  const Frame frames[] = {
      {"first", kRed, kGreen, 20, 40},
      {"the same layer, the square moved", kRed, kGreen, 20, 8},
      {"the triangle's colour changed", kRed, kBlue, 20, 8},
      {"the triangle grew", kRed, kBlue, 40, 8},
      {"the background changed", kGreen, kBlue, 40, 8},
      {"the triangle shrank", kGreen, kBlue, 10, 8},
      {"the same layer at twice the scale", kGreen, kBlue, 10, 8, 2.0f},
      {"back at the first scale", kGreen, kBlue, 10, 8},
  };
  const auto hex = [](Colour c) {
    return (Uint32{c.r > 0} * 0xff0000u) | (Uint32{c.g > 0} * 0xff00u) | (Uint32{c.b > 0} * 0xffu);
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    SDL_RenderSetScale(renderer_, f.scale, f.scale);
    const float h = kHeight_px / f.scale;
    DrawList list;
    list.begin_static_layer();
    list.add_rect({0, 0, kWidth_px, kHeight_px}, f.background);  // more than enough at scale 2
    const DrawVertex corner[3] = {{{0, 0}, f.triangle, {}},
                                  {{f.triangle_px, 0}, f.triangle, {}},
                                  {{0, f.triangle_px}, f.triangle, {}}};
    list.add_triangles(corner);
    list.end_static_layer();
    list.add_rect({f.square_x_px, h - 16, 16, 16}, {1, 1, 1, 1});
    drawer_->draw(list, kBlue);
    const auto at = [&](float list_px) { return static_cast<int>(list_px * f.scale); };
    EXPECT_EQ(pixel(at(f.triangle_px * 0.5f), 2), hex(f.triangle)) << "inside the triangle";
    EXPECT_EQ(pixel(at(f.triangle_px + 4), 2), hex(f.background)) << "just past it";
    EXPECT_EQ(pixel(kWidth_px - 1, 20), hex(f.background));
    for (const float x : {8.0f, 40.0f}) {
      if (at(x + 8) >= kWidth_px) continue;
      EXPECT_EQ(pixel(at(x + 8), kHeight_px - 2),
                x == f.square_x_px ? 0xffffffu : hex(f.background))
          << "the square's place or the one it left, at " << x;
    }
  }
  SDL_RenderSetScale(renderer_, 1, 1);
}

}  // namespace
}  // namespace tiltaim
