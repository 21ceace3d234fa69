// The program's window on a private Xvfb, as a user meets it: each role opens one window of its
// default size (the phone portrait, the desktop landscape), the drawing follows the window when
// it is resized or turned, and closing the window through the window manager's close button
// ends the program like Ctrl-C.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/picture.h"
#include "support/process.h"
#include "support/xvfb_server.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tiltaim {
namespace {

using namespace std::chrono_literals;

// What a shell command printed, without its last newline; empty when it failed.
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    if (::pclose(p) != 0) return {};
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    if (server.skipped()) GTEST_SKIP() << server.error();
    ASSERT_FALSE(server.display().empty()) << server.error();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
  }

  // The role's program in its window, on ports of its own.
  std::unique_ptr<test::ChildProcess> start(const std::string& role,
                                            std::vector<std::string> extra) {
    ports = test::LanPorts::pick();
    auto args =
        test::instance_args(role.c_str(), dir / (role + ".log"), dir / (role + ".prefs"), ports);
    std::erase(args, std::string("--headless"));
    if (role == "desktop") args.insert(args.end(), {"--injector", "none"});
    if (role == "phone") args.insert(args.end(), {"--orientation", "emulated"});
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<test::ChildProcess>(test::tiltaim_binary(), args,
                                                dir / (role + ".out"));
  }

  // The X id of the role's window once it is mapped ("tiltaim ROLE"), empty after 10 s.
  std::string window_of(const std::string& role) {
    return command_output("timeout 10 xdotool search --sync --onlyvisible --name 'tiltaim " + role +
                          "' | head -n 1");
  }

  XvfbServer server{1920, 1080};
  test::TempDir dir;
  test::LanPorts ports;
};

TEST_F(WindowProgram, EachRoleOpensItsDefaultSizeAndTheDrawingFollowsAResizeAndATurn) {
  struct Case {
    std::string role;
    int width, height;          // the default window
    int new_width, new_height;  // what the user drags it to
  };
  const Case cases[] = {{"phone", 540, 960, 960, 540}, {"desktop", 1280, 720, 1000, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    const auto before = dir / (c.role + "_before.png");
    const auto after = dir / (c.role + "_after.png");
    // The test resizes the window as soon as the first picture is there; the second one is
    // taken well after that.
    const auto script =
        dir.write(c.role + ".script", "1 screenshot " + before.string() + "\n5 screenshot " +
                                          after.string() + "\nquit\n");
    auto program = start(c.role, {"--script", script.string(), "--run-for", "40"});
    const std::string id = window_of(c.role);
    ASSERT_FALSE(id.empty()) << "no window titled 'tiltaim " << c.role << "'";
    const std::string geometry = command_output("xdotool getwindowgeometry " + id);
    EXPECT_NE(
        geometry.find("Geometry: " + std::to_string(c.width) + "x" + std::to_string(c.height)),
        std::string::npos)
        << geometry;
    for (int i = 0; i < 200 && !std::filesystem::exists(before); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(before)) << program->output();
    ASSERT_EQ(std::system(("xdotool windowsize --sync " + id + " " + std::to_string(c.new_width) +
                           " " + std::to_string(c.new_height))
                              .c_str()),
              0);
    ASSERT_EQ(program->wait_exit(30s).value_or(-1), 0) << program->output();
    const Picture first(before.string());
    const Picture second(after.string());
    ASSERT_TRUE(first.ok() && second.ok()) << program->output();
    EXPECT_EQ(first.width(), c.width);
    EXPECT_EQ(first.height(), c.height);
    EXPECT_EQ(second.width(), c.new_width) << "the drawing is the window's new size";
    EXPECT_EQ(second.height(), c.new_height);
  }
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheProgramLikeCtrlC) {
  auto program = start("desktop", {"--run-for", "60"});
  const std::string id = window_of("desktop");
  ASSERT_FALSE(id.empty()) << program->output();
  ASSERT_TRUE(test::wait_for_file_text(dir / "desktop.log", "scene loaded: Game", 20s));

  // What a window manager sends when the user clicks the close button.
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = std::stoul(id);
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, close.xclient.window, False, NoEventMask, &close);
  XFlush(x);
  XCloseDisplay(x);

  const auto code = program->wait_exit(10s);
  ASSERT_TRUE(code) << "still running 10 s after its window was closed";
  EXPECT_EQ(*code, 0) << program->output();
  // The shutdown's own summary: the loop ended through its quit, not through a crash or kill.
  EXPECT_TRUE(test::wait_for_file_text(dir / "desktop.log", "frames:", 1s))
      << test::read_file(dir / "desktop.log");
}

// On an X server without a window manager nobody carries out a full-screen request: the window
// covers the screen itself, its drawing is laid out to the screen with the options bar on it, and
// F11 brings back the window's size and place.
TEST_F(WindowProgram, FullScreenWithoutAWindowManagerCoversTheScreenAndF11LeavesIt) {
  const auto full = dir / "full.png";
  const auto windowed = dir / "windowed.png";
  const auto script = dir.write("desktop.script",
                                "wait 20 log the phones aim at\n"
                                "0.2 call UIShortOptionsServer.ButtonFullScreen\n"
                                "wait 20 log full screen on\n"
                                "0.5 screenshot " +
                                    full.string() +
                                    "\n"
                                    "wait 30 log full screen off\n"
                                    "0.5 screenshot " +
                                    windowed.string() + "\nquit\n");
  auto program = start("desktop", {"--script", script.string(), "--run-for", "60"});
  const std::string id = window_of("desktop");
  ASSERT_FALSE(id.empty()) << program->output();
  const auto geometry = [&] { return command_output("xdotool getwindowgeometry " + id); };
  const std::string before = geometry();
  ASSERT_NE(before.find("Geometry: 1280x720"), std::string::npos) << before;
  std::string seen;
  for (int i = 0; i < 400 && seen.find("Geometry: 1920x1080") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    seen = geometry();
  }
  EXPECT_NE(seen.find("Position: 0,0"), std::string::npos) << seen;
  ASSERT_NE(seen.find("Geometry: 1920x1080"), std::string::npos) << seen << program->output();

  // What the screen shows: the options bar's red Exit button in the screen's top-right corner.
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  const auto exit_button_pixels = [&] {
    XImage* image = XGetImage(x, DefaultRootWindow(x), 1600, 0, 320, 100, AllPlanes, ZPixmap);
    int n = 0;
    for (int py = 0; image && py < 100; ++py)
      for (int px = 0; px < 320; ++px) {
        const unsigned long p = XGetPixel(image, px, py);
        const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff);
        n += r > 150 && g < 80 ? 1 : 0;
      }
    if (image) XDestroyImage(image);
    return n;
  };
  int red = 0;
  for (int i = 0; i < 200 && red < 1000; ++i) {
    red = exit_button_pixels();
    if (red < 1000) std::this_thread::sleep_for(50ms);
  }
  XCloseDisplay(x);
  EXPECT_GE(red, 1000) << "no Exit button in the screen's top-right corner";

  for (int i = 0; i < 200 && !std::filesystem::exists(full); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(std::filesystem::exists(full)) << program->output();
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key F11").c_str()), 0);
  ASSERT_EQ(program->wait_exit(30s).value_or(-1), 0) << program->output();
  const Picture full_picture(full.string());
  const Picture windowed_picture(windowed.string());
  ASSERT_TRUE(full_picture.ok() && windowed_picture.ok()) << program->output();
  EXPECT_EQ(full_picture.width(), 1920);
  EXPECT_EQ(full_picture.height(), 1080);
  EXPECT_EQ(windowed_picture.width(), 1280) << "F11 gave the window its size back";
  EXPECT_EQ(windowed_picture.height(), 720);
}

}  // namespace
}  // namespace tiltaim
