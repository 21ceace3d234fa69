// A window on SDL's software renderer that redraws only what changed: what the X server shows
// after such frames is exactly what a whole redraw of the last list shows, and a frame that
// changes a small part sends only that part.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/draw_list.h"
#include "platform/sdl/sdl_window.h"
#include "support/scoped_environment.h"
#include "support/xvfb_server.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tiltaim {
namespace {

constexpr const char* kTitle = "partial redraw test";

// The pixels of the top-level window titled kTitle, as the X server holds them (0xRRGGBB).
std::vector<std::uint32_t> shown_pixels(::Display* x, int& width, int& height) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<std::uint32_t> out;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count && out.empty(); ++i) {
    char* name = nullptr;
    if (!XFetchName(x, children[i], &name) || !name) continue;
    const bool ours = std::string(name) == kTitle;
    XFree(name);
    if (!ours) continue;
    XWindowAttributes a;
    XGetWindowAttributes(x, children[i], &a);
    XImage* image = XGetImage(x, children[i], 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) continue;
    width = a.width;
    height = a.height;
    for (int py = 0; py < a.height; ++py)
      for (int px = 0; px < a.width; ++px)
        out.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, py)) & 0xffffffu);
    XDestroyImage(image);
  }
  if (children) XFree(children);
  return out;
}

DrawList frame(float hint_alpha, float dot_x) {
  DrawList l;
  l.add_rect({0, 0, 4000, 4000}, {0.12f, 0.13f, 0.16f, 1.0f});
  l.add_rect({40, 40, 300, 120}, {0.2f, 0.22f, 0.27f, 1.0f});
  l.add_text({{60.0f, 70.0f}, "Point at the middle and calibrate", 18.0f, {1, 1, 1, 1}});
  l.add_text({{60.0f, 110.0f}, "Tap here", 18.0f, {1.0f, 0.8f, 0.2f, hint_alpha}});
  l.add_rect({dot_x, 300.0f, 12.0f, 12.0f}, {0.3f, 0.6f, 1.0f, 1.0f});
  return l;
}

TEST(PartialRedraw, TheServerShowsWhatAWholeRedrawShows) {
  XvfbServer server(800, 600);
  if (server.display().empty()) GTEST_SKIP() << server.error();
  test::ScopedEnvironment env;
  env.set("DISPLAY", server.display());
  env.unset("WAYLAND_DISPLAY");
  SdlWindowConfig config;
  config.title = kTitle;
  config.size = {480, 360};
  config.renderer = SdlRenderer::Software;
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
  ASSERT_TRUE(opened) << opened.message();
  SdlWindow& window = **opened;
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);

  ASSERT_TRUE(window.draw(frame(1.0f, 100.0f)));
  EXPECT_EQ(window.partial_presents(), 0) << "the first frame is drawn whole";
  // A hint that pulses while a dot moves, a frame after another.
  const float alphas[] = {0.8f, 0.55f, 0.3f, 0.55f};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(window.draw(frame(alphas[i], 100.0f + 9.0f * i)));
  EXPECT_EQ(window.partial_presents(), 4);
  const Resolution size = window.size_px();
  EXPECT_LT(window.partial_pixels(), 4L * size.width_px * size.height_px / 10)
      << "each frame sent a tenth of the window at most";

  int w = 0, h = 0;
  const std::vector<std::uint32_t> partly = shown_pixels(x, w, h);
  ASSERT_FALSE(partly.empty()) << "no window titled " << kTitle;
  window.redraw(window.last_presented());
  const std::vector<std::uint32_t> wholly = shown_pixels(x, w, h);
  ASSERT_EQ(partly.size(), wholly.size());
  size_t differing = 0;
  for (size_t i = 0; i < partly.size(); ++i) differing += partly[i] != wholly[i];
  EXPECT_EQ(differing, 0u) << "of " << w << "x" << h;
  XCloseDisplay(x);
}

}  // namespace
}  // namespace tiltaim
