// The changed areas between two draw lists: a frame drawn over the last one within them alone
// gives exactly the pixels of the new frame drawn whole (SDL's software renderer, in memory),
// for each kind of change a screen goes through; and the areas stay small where little changed.
#include "platform/sdl/changed_area.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/colour.h"
#include "core/ui/draw_list.h"
#include "core/ui/theme.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/sdl_draw_list_renderer.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"

namespace tiltaim {
namespace {

constexpr int kWidth_px = 240;
constexpr int kHeight_px = 160;
constexpr Resolution kWindow{kWidth_px, kHeight_px};

// What a screen is made of; each case changes one thing.
struct Screen {
  // When false, the list has no static layer, background or panel, and its first command is the
  // hint's text.
  bool opaque_start = true;  // the list starts by covering the window
  Colour background{0.1f, 0.1f, 0.2f, 1.0f};
  Colour panel{0.3f, 0.3f, 0.35f, 1.0f};
  bool panel_shown = true;
  Colour hint{1.0f, 0.9f, 0.2f, 1.0f};
  WindowRect badge{150.0f, 90.0f, 40.0f, 24.0f};
  bool extra_text = false;
  // The right edge falls at x = 110.3, inside a pixel, so the clip's change has to be right for
  // fractional edges too.
  WindowRect clip{10.0f, 100.0f, 100.3f, 30.0f};
  Vec2 tip{200.0f, 20.0f};
  float tip_alpha = 1.0f;

  DrawList list() const {
    DrawList l;
    if (opaque_start) {
      l.begin_static_layer();
      l.add_rect({0, 0, kWidth_px, kHeight_px}, background);
      if (panel_shown) l.add_rect({5.5f, 5.5f, 120.0f, 60.0f}, panel);
      l.end_static_layer();
    }
    l.add_text({{12.0f, 14.0f}, "Aim and fire", 16.0f, hint});
    ImageCommand badge_image;
    badge_image.rect = badge;
    // At alpha 0.6 the badge blends with what is beneath it, so drawing it again over its old
    // pixels would give a different colour; an area has to be repainted from the background up.
    badge_image.colour = {0.9f, 0.4f, 0.4f, 0.6f};
    l.add_image(badge_image);
    // This command goes in the middle of the list, so every command after it moves one place on
    // although none of them changes.
    if (extra_text) l.add_text({{130.0f, 60.0f}, "Connected", 14.0f, {1, 1, 1, 1}});
    l.push_clip(clip);
    // The bar spans x 0 to 200 and y 90 to 120, but the clip leaves only x 10 to 110.3 and y 100
    // to 120. Narrowing the clip to 60 changes the picture between x = 70 and 110.3 while the
    // bar's own command stays equal.
    l.add_rect({0.0f, 90.0f, 200.0f, 30.0f}, {0.2f, 0.8f, 0.3f, 1.0f});
    l.pop_clip();
    const Colour c{0.8f, 0.8f, 1.0f, tip_alpha};
    const DrawVertex v[] = {{{180.0f, 70.0f}, c, {}}, {tip, c, {}}, {{230.0f, 75.0f}, c, {}}};
    l.add_triangles(v);
    return l;
  }
};

class ChangedAreas : public ::testing::Test {
 protected:
  // A failed assertion here skips the test's body but still runs TearDown, which therefore checks
  // the renderer and the surface for null.
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth_px, kHeight_px, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    // This renderer draws straight into the surface's memory, so the tests need no window and can
    // read the pixels from there.
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    auto font = find_font_file();
    ASSERT_TRUE(font) << font.message();
    auto text = SdlText::open(renderer_, *font);
    ASSERT_TRUE(text) << text.message();
    text_ = std::move(*text);
    pictures_ = std::make_unique<SdlPictures>(renderer_, find_assets_dir());
    drawer_ = std::make_unique<SdlDrawListRenderer>(renderer_, *text_, *pictures_, surface_);
  }
  void TearDown() override {
    // Reverse order of creation: the drawer was built from the text and pictures, those from the
    // renderer, and the renderer draws into the surface.
    drawer_.reset();
    pictures_.reset();
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  // Copies row by row, because the surface's pitch may be larger than the width times four bytes.
  std::vector<Uint32> pixels() const {
    std::vector<Uint32> out(static_cast<size_t>(kWidth_px) * kHeight_px);
    for (int y = 0; y < kHeight_px; ++y)
      std::memcpy(out.data() + static_cast<size_t>(y) * kWidth_px,
                  static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch,
                  kWidth_px * sizeof(Uint32));
    // RGB888 leaves the top byte unused, so it is masked out of the comparison.
    for (Uint32& p : out) p &= 0xffffffu;
    return out;
  }
  void draw(const DrawList& list, const SDL_Rect* area = nullptr) {
    drawer_->draw(list, theme::kBackground, area);
    // SDL may queue draw calls; without the flush, pixels() could read the surface before they are
    // carried out.
    SDL_RenderFlush(renderer_);
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlPictures> pictures_;
  std::unique_ptr<SdlDrawListRenderer> drawer_;
};

// Pixels where areas overlap count once for each area, so overlap also uses up a case's limit.
long total(const std::vector<PixelRect>& areas) {
  long sum = 0;
  for (const PixelRect& a : areas) sum += a.area();
  return sum;
}

TEST_F(ChangedAreas, DrawingOnlyThemGivesTheWholeNewFrame) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> change;
    long at_most_px;  // the areas' pixels, at most
  };
  // 240 x 160 = 38400 pixels, so an eighth is 4800. The moved badge, for example, covers 47 x 24 =
  // 1128 pixels over both its places.
  const long whole = static_cast<long>(kWidth_px) * kHeight_px;
  const Case cases[] = {
      {"a hint that pulses", [](Screen& s) { s.hint.a = 0.45f; }, whole / 4},
      {"a translucent badge that moves", [](Screen& s) { s.badge.x += 7.0f; }, whole / 8},
      {"a line of text that appears", [](Screen& s) { s.extra_text = true; }, whole / 8},
      {"a clip that shrinks", [](Screen& s) { s.clip.w = 60.0f; }, whole / 4},
      {"a triangle's corner that moves",
       [](Screen& s) {
         s.tip = {215.0f, 5.0f};
       },
       whole / 8},
      {"a triangle that fades", [](Screen& s) { s.tip_alpha = 0.5f; }, whole / 8},
      {"a panel in the static layer that goes", [](Screen& s) { s.panel_shown = false; },
       whole / 2},
      {"the background's colour",
       [](Screen& s) {
         s.background = {0.2f, 0.1f, 0.1f, 1.0f};
       },
       whole},
      {"a hint on a list that starts with no background",
       [](Screen& s) {
         s.opaque_start = false;
         s.hint.a = 0.3f;
       },
       whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen before_screen;
    Screen after_screen;
    c.change(after_screen);
    // The no-background case changes the hint alone between its two frames.
    if (!after_screen.opaque_start) before_screen.opaque_start = false;
    const DrawList before = before_screen.list();
    const DrawList after = after_screen.list();
    // A text command holds a position and a size but no extent, so the comparison gets the same
    // SdlText that the drawer uses.
    const std::vector<PixelRect> areas = changed_areas(before, after, *text_, kWindow);
    EXPECT_FALSE(areas.empty());
    EXPECT_LE(areas.size(), kMaxChangedAreas);
    EXPECT_LE(total(areas), c.at_most_px);

    // The surface must hold the whole old frame first: any pixel that changed but lies outside the
    // areas then keeps its old value and shows up as a difference.
    draw(before);
    for (const PixelRect& a : areas) {
      const SDL_Rect r{a.x, a.y, a.w, a.h};
      draw(after, &r);
    }
    // Copied before the next draw, which overwrites the same surface with the reference frame.
    const std::vector<Uint32> partly = pixels();
    draw(after);
    const std::vector<Uint32> wholly = pixels();
    ASSERT_EQ(partly.size(), wholly.size());
    size_t differing = 0;
    for (size_t i = 0; i < wholly.size(); ++i) differing += partly[i] != wholly[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(ChangedAreas, NoneForEqualListsAndOneForManyScatteredChanges) {
  // The two lists are built separately, so they can only match by content.
  const DrawList same = Screen{}.list();
  EXPECT_TRUE(changed_areas(same, Screen{}.list(), *text_, kWindow).empty());

  // Dots far apart each change: more than kMaxChangedAreas become their bounding rectangle.
  DrawList a, b;
  for (int i = 0; i < 6; ++i) {
    const WindowRect dot{5.0f + 38.0f * static_cast<float>(i), 5.0f + 25.0f * static_cast<float>(i),
                         4.0f, 4.0f};
    a.add_rect(dot, {1, 1, 1, 1});
    b.add_rect(dot, {1, 0, 0, 1});
  }
  const std::vector<PixelRect> areas = changed_areas(a, b, *text_, kWindow);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_LE(areas[0].x, 5);
  // The last dot starts at x = 5 + 38 * 5 = 195 and is 4 wide, so the rectangle must reach 199.
  EXPECT_GE(areas[0].x + areas[0].w, 5 + 38 * 5 + 4);

  // Two changes far apart stay two rectangles.
  DrawList ends;
  for (int i = 0; i < 6; ++i) {
    const WindowRect dot{5.0f + 38.0f * static_cast<float>(i), 5.0f + 25.0f * static_cast<float>(i),
                         4.0f, 4.0f};
    // Only the first and last dots differ from list a; the four white ones between them match and
    // must not join the two areas.
    ends.add_rect(dot, i == 0 || i == 5 ? Colour{0, 1, 0, 1} : Colour{1, 1, 1, 1});
  }
  EXPECT_EQ(changed_areas(a, ends, *text_, kWindow).size(), 2u);
}

}  // namespace
}  // namespace tiltaim
