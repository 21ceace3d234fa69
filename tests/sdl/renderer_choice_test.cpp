// Which renderer a window takes: the rule on every mix of facts, the GPU device test on made-up
// /dev folders (a render node the user may not open included), and real windows on Xvfb (a server
// with no direct rendering): software without the GL driver ever loaded, OpenGL when the user
// forces it, and SDL_RENDER_DRIVER left to SDL.
#include "platform/sdl/renderer_choice.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/sdl/sdl_window.h"
#include "support/process.h"
#include "support/scoped_environment.h"
#include "support/xvfb_server.h"

namespace tiltaim {
namespace {

TEST(RendererChoice, SoftwareWhereNoGpuCanDrawAndTheUserDecidesOverTheTest) {
  struct Case {
    const char* what;
    RendererFacts facts;
    RendererPick expected;
  };
  // forced, sdl_driver, linux_desktop, gpu_device, x11, direct_rendering
  const Case cases[] = {
      {"Linux, no render node", {"", "", true, false, true, false}, RendererPick::Software},
      {"Linux, no render node, Wayland",
       {"", "", true, false, false, false},
       RendererPick::Software},
      {"a GPU and an X server with DRI3",
       {"", "", true, true, true, true},
       RendererPick::Accelerated},
      {"a GPU but Xvfb or a remote X display",
       {"", "", true, true, true, false},
       RendererPick::Software},
      {"a GPU under Wayland", {"", "", true, true, false, false}, RendererPick::Accelerated},
      {"Windows or macOS", {"", "", false, false, false, false}, RendererPick::Accelerated},
      {"forced software on a GPU",
       {"software", "", true, true, true, true},
       RendererPick::Software},
      {"forced accelerated without one",
       {"accelerated", "", true, false, true, false},
       RendererPick::Accelerated},
      {"auto is the test", {"auto", "", true, false, true, false}, RendererPick::Software},
      {"SDL_RENDER_DRIVER wins over the test",
       {"", "opengl", true, false, true, false},
       RendererPick::SdlDecides},
  };
  for (const Case& c : cases) {
    const RendererChoice choice = choose_renderer(c.facts);
    EXPECT_EQ(choice.pick, c.expected) << c.what;
    EXPECT_FALSE(choice.reason.empty()) << c.what;
    EXPECT_TRUE(choice.warning.empty()) << c.what;
  }
  const RendererChoice typo = choose_renderer({"gpu", "", true, false, true, false});
  EXPECT_EQ(typo.pick, RendererPick::Software) << "an unknown value leaves it to the test";
  EXPECT_NE(typo.warning.find("software, accelerated or auto"), std::string::npos);
}

TEST(RendererChoice, AGpuIsARenderNodeOrNvidiasDevice) {
  test::TempDir dev;
  EXPECT_FALSE(gpu_device_present(dev.path().string())) << "no dri folder at all";
  std::filesystem::create_directory(dev / "dri");
  std::ofstream(dev / "dri" / "card0").put('\0');  // a display without a GPU (simpledrm)
  EXPECT_FALSE(gpu_device_present(dev.path().string()));
  std::ofstream(dev / "dri" / "renderD128").put('\0');
  EXPECT_TRUE(gpu_device_present(dev.path().string()));
  // A render node this user may not open (not in its group) is no GPU for it.
  test::TempDir locked;
  std::filesystem::create_directory(locked / "dri");
  std::ofstream(locked / "dri" / "renderD128").put('\0');
  namespace fs = std::filesystem;
  fs::permissions(locked / "dri" / "renderD128", fs::perms::none);
  for (const fs::path& dir : {locked.path(), locked / "dri"})
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(test::as_unprivileged_user(
                [&] { return gpu_device_present(locked.path().string()) ? 1 : 0; }),
            0);
  test::TempDir nvidia;
  std::ofstream(nvidia / "nvidiactl").put('\0');
  EXPECT_TRUE(gpu_device_present(nvidia.path().string()));
}

// Whether this process has loaded a GL driver or its dispatch library.
bool gl_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    for (const char* part : {"libGL.so", "libGLX", "libEGL", "_dri.so", "libgallium"})
      if (line.find(part) != std::string::npos) return true;
  return false;
}

// A window of the default kind on a fresh Xvfb, drawn once; its renderer's name, and whether
// GL was loaded by then.
struct Opened {
  std::string renderer;
  bool gl = false;
};
std::optional<Opened> open_on_xvfb(std::string& skip) {
  XvfbServer server(800, 600);
  if (server.display().empty()) {
    skip = server.error();
    return std::nullopt;
  }
  test::ScopedEnvironment env;
  env.set("DISPLAY", server.display());
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open({});
  if (!opened) {
    ADD_FAILURE() << opened.message();
    return std::nullopt;
  }
  DrawList list;
  list.add_rect({0, 0, 100, 100}, {1, 0, 0, 1});
  (*opened)->draw(list);
  return Opened{(*opened)->renderer_name(), gl_loaded()};
}

// Exit codes of the check below, run in a process of its own.
constexpr int kSoftwareWithoutGl = 0;
constexpr int kGlLoaded = 1;
constexpr int kNotSoftware = 2;
constexpr int kNoXvfb = 3;

[[noreturn]] void open_on_xvfb_and_exit() {
  if (gl_loaded()) std::_Exit(kGlLoaded);
  std::string skip;
  const std::optional<Opened> opened = open_on_xvfb(skip);
  if (!skip.empty()) {
    std::fprintf(stderr, "%s\n", skip.c_str());
    std::_Exit(kNoXvfb);
  }
  if (!opened || opened->renderer != "software") {
    std::fprintf(stderr, "renderer: %s\n", opened ? opened->renderer.c_str() : "none");
    std::_Exit(kNotSoftware);
  }
  std::_Exit(opened->gl ? kGlLoaded : kSoftwareWithoutGl);
}

TEST(RendererChoice, AWindowOnXvfbDrawsInSoftwareWithoutLoadingGl) {
  if (gpu_device_present()) GTEST_SKIP() << "this machine has a GPU device";
  test::ScopedEnvironment env;
  for (const char* name : {"WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "TILTAIM_RENDERER"})
    env.unset(name);
  // A GL driver once loaded stays mapped for the rest of the process (an earlier case's
  // accelerated window loads it), so the window opens in a fresh copy of this program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int code = -1;
  EXPECT_EXIT(
      open_on_xvfb_and_exit(),
      [&code](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      },
      "");
  if (code == kNoXvfb) GTEST_SKIP() << "no Xvfb to open a window on";
  EXPECT_NE(code, kNotSoftware) << "the window's renderer is not SDL's software one";
  EXPECT_NE(code, kGlLoaded) << "the GL driver was loaded";
  EXPECT_EQ(code, kSoftwareWithoutGl);
}

// Opens a window on a fresh Xvfb and exits 0 when its renderer is `expected`, kOtherRenderer when
// it is another, kNoXvfb without a server.
constexpr int kOtherRenderer = 4;
[[noreturn]] void open_on_xvfb_expecting_and_exit(const char* expected) {
  std::string skip;
  const std::optional<Opened> opened = open_on_xvfb(skip);
  if (!skip.empty()) {
    std::fprintf(stderr, "%s\n", skip.c_str());
    std::_Exit(kNoXvfb);
  }
  if (!opened || opened->renderer != expected) {
    std::fprintf(stderr, "renderer: %s\n", opened ? opened->renderer.c_str() : "none");
    std::_Exit(kOtherRenderer);
  }
  std::_Exit(0);
}

TEST(RendererChoice, TheUsersChoiceWins) {
  test::ScopedEnvironment env;
  env.unset("WAYLAND_DISPLAY");
  struct Case {
    const char* variable;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {{"TILTAIM_RENDERER", "accelerated", "opengl"},
                        {"SDL_RENDER_DRIVER", "opengl", "opengl"},
                        {"SDL_RENDER_DRIVER", "software", "software"}};
  // Each window opens in a fresh copy of this program: a GL driver, once loaded, stays mapped
  // for the rest of the process (and the sanitizers' leak check at exit counts what the driver
  // leaves when SDL unloads it), and the copy ends without running the check.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.variable << "=" << c.value);
    test::ScopedEnvironment chosen;
    chosen.unset("SDL_RENDER_DRIVER");
    chosen.unset("TILTAIM_RENDERER");
    chosen.set(c.variable, c.value);
    int code = -1;
    EXPECT_EXIT(
        open_on_xvfb_expecting_and_exit(c.expected),
        [&code](int status) {
          code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          return true;
        },
        "");
    if (code == kNoXvfb) GTEST_SKIP() << "no Xvfb to open a window on";
    EXPECT_EQ(code, 0) << "the window's renderer is not " << c.expected;
  }
}

}  // namespace
}  // namespace tiltaim
