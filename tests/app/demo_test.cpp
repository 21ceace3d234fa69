// `./run.sh demo` (tools/demo.sh) as a user meets it: on an X server of a common size the desktop
// and an emulated phone open side by side, inside the screen, and the phone joins the desktop and
// shows its tutorial; both keep their preferences in a throwaway folder, never in the user's
// own; Ctrl-C (here SIGTERM) ends both and removes the folder. Without a display it says so in
// one line and starts nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/scoped_environment.h"
#include "support/xvfb_server.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

const std::string kDemo = std::string(TILTAIM_SOURCE_DIR) + "/tools/demo.sh";

// The full path of a program found on PATH, or empty.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

struct Placed {
  int x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};

// Where the X server shows the window titled `title` (root pixels), from xwininfo's tree.
Placed window_on(const std::string& display, const std::string& title,
                 const std::filesystem::path& out) {
  ChildProcess p(on_path("xwininfo"), {"-display", display, "-root", "-tree"}, out);
  p.wait_exit(10s);
  const std::string tree = p.output();
  // The title's line, then its first word of the form WIDTHxHEIGHT+X+Y.
  const size_t at = tree.find("\"" + title + "\":");
  if (at == std::string::npos) return {};
  std::istringstream line(tree.substr(at, tree.find('\n', at) - at));
  for (std::string word; line >> word;) {
    int w = 0, h = 0, x = 0, y = 0, used = 0;
    if (std::sscanf(word.c_str(), "%dx%d+%d+%d%n", &w, &h, &x, &y, &used) == 4 &&
        used == static_cast<int>(word.size()))
      return {x, y, w, h, true};
  }
  return {};
}

struct Screen {
  int width, height;
  int xft_dpi;  // the desktop's Xft.dpi resource; 0: not set (96 dpi)
};

class Demo : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    env.unset("WAYLAND_DISPLAY");
    env.unset("SDL_VIDEODRIVER");
    env.unset("XDG_CONFIG_HOME");
    // The user's own configuration: the demo must leave it as it was (empty).
    std::filesystem::create_directories(dir / "home");
    env.set("HOME", (dir / "home").string());
  }
  test::TempDir dir;
  test::ScopedEnvironment env;
};

TEST_P(Demo, BothWindowsOpenSideBySideWithThePhoneInItsTutorial) {
  const auto [width, height, xft_dpi] = GetParam();
  ASSERT_FALSE(on_path("xwininfo").empty()) << "xwininfo (x11-utils) is needed to see the windows";
  XvfbServer server(width, height);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  env.set("DISPLAY", server.display());
  if (xft_dpi) {
    // A high-density desktop: the windows open larger by its scale, and must still fit.
    ASSERT_FALSE(on_path("xrdb").empty()) << "xrdb (x11-xserver-utils) sets the desktop's scale";
    const auto resources = dir.write("resources", "Xft.dpi: " + std::to_string(xft_dpi) + "\n");
    ChildProcess xrdb(on_path("xrdb"), {"-display", server.display(), "-merge", resources.string()},
                      dir / "xrdb.txt");
    ASSERT_EQ(xrdb.wait_exit(10s), 0) << xrdb.output();
  }
  const test::LanPorts ports = test::LanPorts::pick();
  // The run-for bound only ends a demo that this test failed to end.
  ChildProcess demo(
      on_path("bash"),
      {kDemo, "--port", ports.game, "--discovery-port", ports.discovery, "--run-for", "90"},
      dir / "demo.txt");
  ASSERT_TRUE(demo.wait_for_output("demo: ready", 60s)) << demo.output();

  const std::string said = demo.output();
  const std::string lead = "preferences and logs in ";
  const size_t at = said.find(lead);
  ASSERT_NE(at, std::string::npos) << said;
  const size_t from = at + lead.size();
  const std::filesystem::path folder = said.substr(from, said.find_first_of(" \t\n", from) - from);
  ASSERT_FALSE(folder.empty()) << said;
  const std::string phone = test::read_file(folder / "phone.out");
  const size_t game = phone.find("scene loaded: Game");
  ASSERT_NE(game, std::string::npos) << phone;
  EXPECT_NE(phone.find("tutorial showing: step 0", game), std::string::npos) << phone;
  EXPECT_NE(test::read_file(folder / "desktop.out").find("player registry: 1 player"),
            std::string::npos);

  const Placed d = window_on(server.display(), "tiltaim desktop", dir / "x1.txt");
  const Placed p = window_on(server.display(), "tiltaim phone", dir / "x2.txt");
  ASSERT_TRUE(d.found && p.found) << test::read_file(dir / "x1.txt");
  EXPECT_LE(d.x + d.w, p.x) << "the phone is right of the desktop, not over it";
  for (const Placed& w : {d, p}) {
    EXPECT_GE(w.x, 0);
    EXPECT_GE(w.y, 0);
    EXPECT_LE(w.x + w.w, width) << "inside the screen";
    EXPECT_LE(w.y + w.h, height);
  }
  EXPECT_GT(p.h, p.w) << "the phone stands upright";
  EXPECT_GT(d.w, d.h);

  ::kill(demo.pid(), SIGTERM);  // what Ctrl-C in its terminal does
  EXPECT_TRUE(demo.wait_exit(20s).has_value());
  EXPECT_FALSE(window_on(server.display(), "tiltaim phone", dir / "x3.txt").found);
  EXPECT_FALSE(window_on(server.display(), "tiltaim desktop", dir / "x3.txt").found);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the throwaway preferences are gone";
  EXPECT_TRUE(std::filesystem::is_empty(dir / "home")) << "the user's own settings untouched";
}

INSTANTIATE_TEST_SUITE_P(Screens, Demo,
                         ::testing::Values(Screen{1920, 1080, 0}, Screen{1366, 768, 0},
                                           Screen{2880, 1620, 192}),
                         [](const auto& info) {
                           const Screen& s = info.param;
                           return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                  (s.xft_dpi ? "At" + std::to_string(s.xft_dpi) + "Dpi" : "");
                         });

TEST(DemoWithoutADisplay, SaysSoInOneLineAndStartsNothing) {
  test::TempDir dir;
  test::ScopedEnvironment env;  // put back before `dir` goes: TMPDIR names it
  env.unset("DISPLAY");
  env.unset("WAYLAND_DISPLAY");
  env.set("TMPDIR", dir.path().string());
  ChildProcess demo(on_path("bash"), {kDemo}, dir / "demo.txt");
  EXPECT_EQ(demo.wait_exit(20s), 1);
  const std::string said = demo.output();
  EXPECT_EQ(said.find("run.sh demo: no display"), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_NE(said.find("xvfb-run"), std::string::npos) << "says how to run it without one";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no demo folder made, only this test's own output";
}

}  // namespace
}  // namespace tiltaim
