// The size a window opens at: the desktop's scale on a high-density X11 screen, a window that
// would not fit the screen made smaller in its own shape, and Xft.dpi read from the X server's
// resources; then the real window on Xvfb screens of both kinds.
#include "platform/sdl/window_size.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl/sdl_window.h"
#include "support/xvfb_server.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tiltaim {
namespace {

TEST(WindowSize, TheDesktopsScaleInHalvesFrom144Dpi) {
  const std::pair<float, float> cases[] = {{0.0f, 1.0f},   {96.0f, 1.0f},  {120.0f, 1.0f},
                                           {143.9f, 1.0f}, {144.0f, 1.5f}, {168.0f, 1.5f},
                                           {192.0f, 2.0f}, {288.0f, 3.0f}, {-5.0f, 1.0f}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(desktop_scale_for_dpi(dpi), scale) << dpi;
}

TEST(WindowSize, ScaledThenFittedToTheScreenInItsOwnShape) {
  struct Case {
    Resolution wanted;
    float scale;
    Resolution usable;
    Resolution expected;
  };
  const Case cases[] = {
      {{540, 960}, 1.0f, {1920, 1080}, {540, 960}},    // fits as it is
      {{540, 960}, 1.0f, {1366, 768}, {432, 768}},     // a laptop: the phone's shape kept
      {{540, 960}, 2.0f, {3840, 2160}, {1080, 1920}},  // a 4K screen at 192 dpi
      {{1280, 720}, 2.0f, {2560, 1440}, {2560, 1440}},
      {{1280, 720}, 2.0f, {1920, 1080}, {1920, 1080}},  // scaled past the screen: fitted
      {{1280, 720}, 1.0f, {1024, 768}, {1024, 576}},
      {{1280, 720}, 1.5f, {}, {1920, 1080}},  // no known screen: no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.wanted.width_px << "x" << c.wanted.height_px << " x" << c.scale << " on "
                 << c.usable.width_px << "x" << c.usable.height_px);
    const Resolution got = fit_window_size(c.wanted, c.scale, c.usable);
    EXPECT_EQ(got.width_px, c.expected.width_px);
    EXPECT_EQ(got.height_px, c.expected.height_px);
  }
}

TEST(WindowSize, XftDpiFromTheResourceString) {
  EXPECT_EQ(xft_dpi("Xft.dpi:\t192\n"), 192.0f);
  EXPECT_EQ(xft_dpi("Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144.5\nXft.hinting:\t1\n"),
            144.5f);
  EXPECT_EQ(xft_dpi("Xft.dpi:\t120"), 120.0f) << "the last line without its newline";
  EXPECT_EQ(xft_dpi(""), std::nullopt);
  EXPECT_EQ(xft_dpi("Xft.antialias:\t1\n"), std::nullopt);
  EXPECT_EQ(xft_dpi("Xft.dpi:\tlarge\n"), std::nullopt);
  EXPECT_EQ(xft_dpi("Xft.dpi:\t0\n"), std::nullopt);
  EXPECT_EQ(xft_dpi("Xft.dpi:\t-96\n"), std::nullopt);
  EXPECT_EQ(xft_dpi("MyXft.dpi:\t192\n"), std::nullopt);
}

// A phone window opened on an X screen of that size whose desktop draws at `dpi` (none: the
// desktop says nothing); its drawable size and DPI scale.
struct Opened {
  Resolution size;
  float dpi_scale;
};
std::optional<Opened> phone_window_on(int width, int height, std::optional<int> dpi,
                                      std::string& skip) {
  XvfbServer server(width, height);
  if (server.display().empty()) {
    skip = server.error();
    return std::nullopt;
  }
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  if (dpi) {
    ::Display* x = XOpenDisplay(server.display().c_str());
    if (!x) return std::nullopt;
    const std::string resources = "Xft.dpi:\t" + std::to_string(*dpi) + "\n";
    XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(x, False);
    XCloseDisplay(x);
  }
  SdlWindowConfig config;
  config.size = default_window_size(BuildRole::Phone);
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
  if (!opened) {
    ADD_FAILURE() << opened.message();
    return std::nullopt;
  }
  return Opened{(*opened)->size_px(), (*opened)->dpi_scale()};
}

TEST(WindowSize, ThePhonesWindowOnA4kDesktopAtTwiceTheScaleAndOnALaptop) {
  struct Case {
    int width, height;
    std::optional<int> dpi;
    Resolution expected;
    float dpi_scale;
  };
  const Case cases[] = {{3840, 2160, 192, {1080, 1920}, 1.2f},
                        {1920, 1080, std::nullopt, {540, 960}, 0.6f},
                        {1366, 768, 96, {396, 704}, 0.6f}};  // the screen less a margin
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    std::string skip;
    const std::optional<Opened> opened = phone_window_on(c.width, c.height, c.dpi, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size.width_px, c.expected.width_px);
    EXPECT_EQ(opened->size.height_px, c.expected.height_px);
    EXPECT_FLOAT_EQ(opened->dpi_scale, c.dpi_scale);
  }
}

}  // namespace
}  // namespace tiltaim
