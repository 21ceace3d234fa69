// The size windows open at on X screens of every size: scaled by the monitor's density where the
// desktop sets no Xft.dpi (Xvfb's -dpi sets the size in millimetres it reports), and kept with
// their frame inside the window manager's work area, or inside the screen less a margin (also
// under a real window manager, openbox, when it is installed).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/build_role.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window_size.h"
#include "platform/sdl/x11_screen.h"
#include "support/process.h"
#include "support/scoped_environment.h"
#include "support/xvfb_server.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tiltaim {
namespace {

TEST(WindowScale, TheMonitorsDensityFromItsSize) {
  struct Case {
    Resolution px;
    int width_mm, height_mm;
    std::optional<float> dpi;
  };
  const Case cases[] = {
      {{3840, 2160}, 508, 286, 192.0f},  // a 23" 4K monitor
      {{1920, 1080}, 527, 296, 92.5f},   // a 24" full HD one
      {{2160, 3840}, 508, 286, 192.0f},  // turned: the size is the panel's, unturned
      {{1920, 1080}, 0, 0, std::nullopt},
      {{1920, 1080}, 16, 9, std::nullopt},     // a TV's aspect ratio
      {{1920, 1080}, 300, 300, std::nullopt},  // a shape unlike the picture's
  };
  for (const Case& c : cases) {
    const std::optional<float> dpi = dpi_of(c.px, c.width_mm, c.height_mm);
    ASSERT_EQ(dpi.has_value(), c.dpi.has_value()) << c.width_mm << "x" << c.height_mm;
    if (dpi) {
      EXPECT_NEAR(*dpi, *c.dpi, 1.0f);
    }
  }
  EXPECT_EQ(desktop_scale(std::nullopt, 192.0f), 2.0f);
  EXPECT_EQ(desktop_scale(96.0f, 192.0f), 1.0f) << "the desktop's own setting wins";
  EXPECT_EQ(desktop_scale(std::nullopt, std::nullopt), 1.0f);
}

TEST(WindowScale, TheWorkAreaLessATitleBarElseTheScreenLessAMargin) {
  EXPECT_EQ(usable_area({1280, 720}, Resolution{1280, 690}, true, 1.0f).height_px, 690 - 40);
  EXPECT_EQ(usable_area({1280, 720}, Resolution{1280, 690}, false, 1.0f).height_px, 690);
  const Resolution bare = usable_area({1280, 720}, std::nullopt, false, 1.0f);
  EXPECT_EQ(bare.width_px, 1280 - 64);
  EXPECT_EQ(bare.height_px, 720 - 64);
  EXPECT_EQ(usable_area({3840, 2160}, std::nullopt, true, 2.0f).height_px, 2160 - 128);
  EXPECT_EQ(usable_area({40, 40}, std::nullopt, true, 1.0f).height_px, 40) << "tiny screen";
}

struct Screen {
  int width, height;
  std::optional<int> xvfb_dpi;     // Xvfb's -dpi: the size in millimetres it reports
  std::optional<int> xft_dpi;      // the desktop's resource
  std::optional<int> work_height;  // a window manager's work area, from the top, full width
};

void set_root_property(::Display* x, const char* name, Atom type, int format, const void* data,
                       int count) {
  XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, name, False), type, format,
                  PropModeReplace, static_cast<const unsigned char*>(data), count);
}

// Where the server shows the top-level window titled `title`: its top and bottom rows.
std::optional<std::pair<int, int>> shown_rows(const std::string& display, const char* title) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return std::nullopt;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::optional<std::pair<int, int>> rows;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !rows; ++i) {
      char* name = nullptr;
      if (!XFetchName(x, children[i], &name) || !name) continue;
      if (std::string(name) == title) {
        XWindowAttributes a;
        XGetWindowAttributes(x, children[i], &a);
        rows = std::make_pair(a.y, a.y + a.height);
      }
      XFree(name);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(x);
  return rows;
}

// A window for `role` opened on an Xvfb screen as `screen` says; its size, where it shows, and
// what the probe read of the server.
struct Opened {
  Resolution size;
  std::optional<std::pair<int, int>> rows;
  X11Screen probe;
};
std::optional<Opened> open_on(const Screen& screen, BuildRole role, std::string& skip) {
  std::vector<std::string> args;
  if (screen.xvfb_dpi) args = {"-dpi", std::to_string(*screen.xvfb_dpi)};
  XvfbServer server(screen.width, screen.height, args);
  if (server.display().empty()) {
    skip = server.error();
    return std::nullopt;
  }
  test::ScopedEnvironment env;
  env.set("DISPLAY", server.display());
  env.unset("WAYLAND_DISPLAY");
  env.unset("SDL_VIDEODRIVER");
  ::Display* x = XOpenDisplay(server.display().c_str());
  if (!x) return std::nullopt;
  if (screen.xft_dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(*screen.xft_dpi) + "\n";
    XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
  }
  if (screen.work_height) {
    // What an EWMH window manager with a panel along the bottom sets.
    const long area[4] = {0, 0, screen.width, *screen.work_height};
    set_root_property(x, "_NET_WORKAREA", XA_CARDINAL, 32, area, 4);
    const long desktop = 0;
    set_root_property(x, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 32, &desktop, 1);
    const long check = static_cast<long>(DefaultRootWindow(x));
    set_root_property(x, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, &check, 1);
  }
  XSync(x, False);
  XCloseDisplay(x);
  std::optional<X11Screen> probe = read_x11_screen();
  if (!probe) {
    ADD_FAILURE() << "the probe could not reach " << server.display();
    return std::nullopt;
  }
  SdlWindowConfig config;
  config.title = "window scale test";
  config.size = default_window_size(role);
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
  if (!opened) {
    ADD_FAILURE() << opened.message();
    return std::nullopt;
  }
  return Opened{(*opened)->size_px(), shown_rows(server.display(), config.title.c_str()), *probe};
}

TEST(WindowScale, WindowsOnScreensOfEverySize) {
  struct Case {
    const char* what;
    Screen screen;
    BuildRole role;
    Resolution expected;
  };
  const Case cases[] = {
      {"4K at 192 dpi, no Xft.dpi: twice the size",
       {3840, 2160, 192, {}, {}},
       BuildRole::Desktop,
       {2560, 1440}},
      {"the phone there", {3840, 2160, 192, {}, {}}, BuildRole::Phone, {1080, 1920}},
      {"4K at 192 dpi, Xft.dpi 96: the desktop's setting",
       {3840, 2160, 192, 96, {}},
       BuildRole::Desktop,
       {1280, 720}},
      {"a 4K screen of 100 dpi (a large monitor)",
       {3840, 2160, 100, {}, {}},
       BuildRole::Desktop,
       {1280, 720}},
      {"1280x720 without a window manager",
       {1280, 720, {}, {}, {}},
       BuildRole::Desktop,
       {1166, 656}},
      {"the phone there", {1280, 720, {}, {}, {}}, BuildRole::Phone, {369, 656}},
      {"1280x720 with a panel: the work area less a title",
       {1280, 720, {}, {}, 690},
       BuildRole::Desktop,
       {1156, 650}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skip;
    const std::optional<Opened> opened = open_on(c.screen, c.role, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size.width_px, c.expected.width_px);
    EXPECT_EQ(opened->size.height_px, c.expected.height_px);
    if (c.screen.xvfb_dpi) {
      ASSERT_TRUE(opened->probe.monitor_dpi);
      EXPECT_NEAR(*opened->probe.monitor_dpi, *c.screen.xvfb_dpi, 2.0f);
    }
    EXPECT_FALSE(opened->probe.direct_rendering) << "Xvfb offers no DRI";
    ASSERT_TRUE(opened->rows);
    if (c.screen.work_height) {
      // Asked for where its frame goes: with a title bar on top, clear of the panel below.
      EXPECT_GE(opened->rows->first, 0);
      EXPECT_LE(opened->rows->second + kTitleBarAllowance_px, *c.screen.work_height);
    } else {
      EXPECT_GE(opened->rows->first, 0);
      EXPECT_LE(opened->rows->second, c.screen.height);
    }
  }
}

// The frame of the top-level client titled `title` on the root window, once the window manager
// has put it there (its _NET_FRAME_EXTENTS set), waiting up to `timeout_s`.
struct Frame {
  int left, top, right, bottom;
};
std::optional<Frame> managed_frame(::Display* x, const char* title, double timeout_s) {
  const Atom extents_atom = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    // Clients are the WM's frames' children: search the whole tree.
    std::vector<::Window> pending = {DefaultRootWindow(x)};
    while (!pending.empty()) {
      const ::Window w = pending.back();
      pending.pop_back();
      char* name = nullptr;
      if (XFetchName(x, w, &name) && name) {
        const bool ours = std::string(name) == title;
        XFree(name);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (ours &&
            XGetWindowProperty(x, w, extents_atom, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 4) {
          const long* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
          XWindowAttributes a;
          XGetWindowAttributes(x, w, &a);
          int at_x = 0, at_y = 0;
          ::Window child = 0;
          XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &at_x, &at_y, &child);
          const Frame f{at_x - static_cast<int>(e[0]), at_y - static_cast<int>(e[2]),
                        at_x + a.width + static_cast<int>(e[1]),
                        at_y + a.height + static_cast<int>(e[3])};
          XFree(data);
          if (a.map_state == IsViewable) return f;
        } else if (data) {
          XFree(data);
        }
      }
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned int n = 0;
      if (XQueryTree(x, w, &root, &parent, &children, &n)) {
        pending.insert(pending.end(), children, children + n);
        if (children) XFree(children);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

TEST(WindowScale, UnderARealWindowManagerTheFramesFitASmallScreen) {
  const std::string openbox = find_in_path("openbox");
  if (openbox.empty()) GTEST_SKIP() << "openbox (Debian package openbox) is not installed";
  XvfbServer server(1280, 720);
  if (server.display().empty()) GTEST_SKIP() << server.error();
  test::ScopedEnvironment env;
  env.set("DISPLAY", server.display());
  env.unset("WAYLAND_DISPLAY");
  env.unset("SDL_VIDEODRIVER");
  test::TempDir dir;
  test::ChildProcess manager(openbox, {"--sm-disable"}, dir / "openbox.out");
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  // The window manager is there once it frames a window (while it starts, SDL's wait for its
  // window to show can miss the map).
  const ::Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(x, probe, "scale test probe");
  XMapWindow(x, probe);
  XSync(x, False);
  ASSERT_TRUE(managed_frame(x, "scale test probe", 20.0))
      << "openbox framed no window: " << test::read_file(dir / "openbox.out");
  XDestroyWindow(x, probe);
  XSync(x, False);
  for (const BuildRole role : {BuildRole::Desktop, BuildRole::Phone}) {
    SCOPED_TRACE(role == BuildRole::Desktop ? "desktop" : "phone");
    SdlWindowConfig config;
    config.title = role == BuildRole::Desktop ? "scale test desktop" : "scale test phone";
    config.size = default_window_size(role);
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
    ASSERT_TRUE(opened) << opened.message();
    const std::optional<Frame> frame = managed_frame(x, config.title.c_str(), 20.0);
    ASSERT_TRUE(frame) << "the window manager never framed the window";
    EXPECT_GE(frame->left, 0);
    EXPECT_GE(frame->top, 0);
    EXPECT_LE(frame->right, 1280);
    EXPECT_LE(frame->bottom, 720);
  }
  XCloseDisplay(x);
}

}  // namespace
}  // namespace tiltaim
