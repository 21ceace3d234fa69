// Both roles in real windows, each on an Xvfb server of its own that the test starts: the phone's
// window on one, the desktop's on the other with the X11 injector, so the clicks that xdotool
// sends to the phone's window (through XTEST) never mix with the events the desktop injects into
// its own server. A click on the phone's fire area must reach the desktop's X server as the
// pointer moving where the phone aims and the left button going down and up (read as XInput2
// raw events with `xinput test-xi2 --root`); the same run with the log injector must write the
// same pixel and the same button calls. The phone then leaves with its back key pressed twice
// in its window, and the desktop ends through its options bar's Exit, clicked twice in its
// window, with its banner in between.
//
// Skipped only when Xvfb, xdotool or xinput is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/mouse_injector.h"
#include "pc_ui/desktop_app_fixture.h"
#include "phone_ui/phone_app_fixture.h"
#include "platform/inject/log_injector.h"
#include "support/process.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

// What the phones aim at on the desktop's server: its left part. The desktop's window is centred
// on the whole screen, right of that, so the calibrated pointer (the aimed screen's centre)
// never lands on the desktop's own window.
constexpr int kDesktopScreenWidth = 3840;
constexpr int kDesktopScreenHeight = 1080;
constexpr int kAimedWidth = 1920;
constexpr int kAimedHeight = 1080;
const PointerAt kCalibratedCentre{kAimedWidth / 2, kAimedHeight / 2};

struct Point {
  int x = 0;
  int y = 0;
};

Point rounded(Vec2 p) {
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// Where a click lands on a widget of each role's window, from the same scenes laid out for the
// same window size in this process.
struct PhoneLayout : PhoneApp {
  void TestBody() override {}
  Point fire_area() {
    connect_to_game();
    run_script("call UICalibration.ButtonCalibrate\n");
    EXPECT_TRUE(get("FireArea").active_in_hierarchy()) << "the calibration shows the game view";
    return rounded(centre_px("FireArea"));
  }
};

struct DesktopLayout : DesktopApp {
  void TestBody() override {}
  Point exit_button() {
    boot_desktop();
    return rounded(centre_px("Exit"));
  }
};

// One XInput2 event as `xinput test-xi2` prints it.
struct XiEvent {
  std::string type;  // "RawMotion", "RawButtonPress", ...
  int source = -1;   // the slave device it came from
  int detail = -1;   // the button, for button events
};

std::vector<XiEvent> parse_xi2(const std::string& text) {
  std::vector<XiEvent> events;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("EVENT type ", 0) == 0) {
      const size_t open = line.find('('), close = line.find(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      events.push_back({line.substr(open + 1, close - open - 1)});
    } else if (!events.empty()) {
      int master = 0, source = 0, detail = 0;
      if (std::sscanf(line.c_str(), " device: %d (%d)", &master, &source) == 2)
        events.back().source = source;
      else if (std::sscanf(line.c_str(), " detail: %d", &detail) == 1)
        events.back().detail = detail;
    }
  }
  return events;
}

// The id of the XTEST pointer in test-xi2's device list ("Virtual core XTEST pointer  id=4").
int xtest_pointer_id(const std::string& text) {
  const size_t at = text.find("Virtual core XTEST pointer");
  if (at == std::string::npos) return -1;
  const size_t id = text.find("id=", at);
  return id == std::string::npos ? -1 : std::atoi(text.c_str() + id + 3);
}

// The first `count` events that `wanted` accepts in what xinput printed from offset `from` on,
// waiting up to 10 s for them (fewer when they did not come).
std::vector<XiEvent> events_of(const ChildProcess& xinput, size_t from, size_t count,
                               const std::function<bool(const XiEvent&)>& wanted) {
  std::vector<XiEvent> found;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  do {
    found.clear();
    const std::string text = xinput.output();
    for (const XiEvent& e : parse_xi2(text.substr(std::min(from, text.size()))))
      if (wanted(e) && found.size() < count) found.push_back(e);
    if (found.size() == count) break;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return found;
}

enum class Injector { XTest, Log };

class RealWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    for (const char* tool : {"Xvfb", "xdotool", "xinput"})
      if (find_in_path(tool).empty())
        GTEST_SKIP() << tool << " is not installed (apt-get install xvfb xdotool xinput)";
    // The windows open on the X servers, on whatever renderer they offer.
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    phone_x_ = std::make_unique<XvfbServer>(720, 1080);
    desktop_x_ = std::make_unique<XvfbServer>(kDesktopScreenWidth, kDesktopScreenHeight);
    if (phone_x_->skipped()) GTEST_SKIP() << phone_x_->error();
    ASSERT_FALSE(phone_x_->display().empty()) << phone_x_->error();
    ASSERT_FALSE(desktop_x_->display().empty()) << desktop_x_->error();
    ASSERT_NE(phone_x_->display(), desktop_x_->display());
  }
  void TearDown() override { ::unsetenv("SDL_RENDER_DRIVER"); }

  // Runs xdotool on `display` to its end; its output.
  std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ChildProcess tool(find_in_path("xdotool"), args, dir_ / "xdotool.out");
    const std::optional<int> code = tool.wait_exit(20s);
    EXPECT_EQ(code, 0) << "xdotool " << args.front() << ": " << tool.output();
    return tool.output();
  }
  // The window of that title on `display`, once it is shown.
  // At the size the clicks were laid out for (the role's default: the servers leave room).
  std::string window_on(const std::string& display, const std::string& title, Resolution size) {
    const std::string out =
        xdotool(display, {"search", "--sync", "--onlyvisible", "--name", title});
    const std::string window = out.substr(0, out.find('\n'));
    const std::string geometry = xdotool(display, {"getwindowgeometry", window});
    const std::string want =
        "Geometry: " + std::to_string(size.width_px) + "x" + std::to_string(size.height_px);
    EXPECT_NE(geometry.find(want), std::string::npos) << geometry;
    return window;
  }
  void click(const std::string& display, const std::string& window, Point at) {
    // No --sync: it would wait for a move that never comes when the pointer is there already.
    // The server takes the move and the click in order, from one connection.
    xdotool(display, {"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y),
                      "click", "1"});
  }

  // The desktop in its window on the desktop's server, with `injector`; its script takes a
  // picture of the banner once the banner has said something.
  void start_desktop(Injector injector) {
    ::setenv("DISPLAY", desktop_x_->display().c_str(), 1);
    const auto script = dir_.write("desktop.script",
                                   "wait 60 players 1\n"
                                   "wait 60 players 0\n"
                                   "wait 60 log banner:\n"
                                   "0.3 screenshot " +
                                       banner_png_.string() + "\n");
    const std::string chosen =
        injector == Injector::XTest ? std::string("xtest") : "log:" + injected_log_.string();
    // The desktop trusts this phone, so the run meets no pairing prompt.
    const auto phone_key = instance_fingerprint("phone", dir_ / "phone.prefs");
    ASSERT_TRUE(phone_key) << phone_key.message();
    auto desktop = start_serving_desktop(
        [&](const LanPorts& ports) {
          auto a = windowed(
              instance_args("desktop", dir_ / "desktop.log", dir_ / "desktop.prefs", ports));
          for (const std::string& extra :
               {std::string("--injector"), chosen, std::string("--display"),
                std::to_string(kAimedWidth) + "x" + std::to_string(kAimedHeight),
                std::string("--script"), script.string(), std::string("--trust"), *phone_key})
            a.push_back(extra);
          return a;
        },
        dir_ / "desktop.log", dir_ / "desktop.out", 30s);
    ASSERT_TRUE(desktop) << desktop.message();
    desktop_ = std::move(desktop->process);
    ports_ = desktop->ports;
  }

  // The phone in its window on the phone's server: it connects, calibrates (the game view
  // shows), and once it is back in the lobby after leaving, it quits.
  void start_phone() {
    ::setenv("DISPLAY", phone_x_->display().c_str(), 1);
    const auto script = dir_.write(
        "phone.script", "0.3 call PersonalNetworkManager.Connect 127.0.0.1:" + ports_.game +
                            "\n"
                            "wait 30 scene Game\n"
                            "0.3 call UICalibration.ButtonCalibrate\n"
                            "0.3 screenshot " +
                            (dir_ / "phone_game.png").string() +
                            "\n"
                            "wait 60 scene Lobby\n"
                            "quit\n");
    auto a = windowed(instance_args("phone", dir_ / "phone.log", dir_ / "phone.prefs", ports_));
    for (const char* extra : {"--orientation", "emulated", "--script"}) a.push_back(extra);
    a.push_back(script.string());
    phone_ = std::make_unique<ChildProcess>(tiltaim_binary(), a, dir_ / "phone.out");
  }

  // The phone, calibrated, with its game view drawn in its window.
  void wait_for_game_view() {
    ASSERT_TRUE(wait_for_file_text(dir_ / "phone.log", "screenshot:", 60s))
        << read_file(dir_ / "phone.out") << read_file(dir_ / "desktop.out");
  }

  // Back twice in the phone's window: it leaves the desktop and quits in the lobby; the desktop
  // sees it go.
  void phone_leaves(const std::string& phone_window) {
    xdotool(phone_x_->display(), {"windowfocus", "--sync", phone_window});
    xdotool(phone_x_->display(), {"key", "--delay", "300", "Escape", "Escape"});
    ASSERT_EQ(phone_->wait_exit(30s), 0) << read_file(dir_ / "phone.log");
    ASSERT_TRUE(wait_for_file_text(dir_ / "desktop.log", "player registry: 0 players", 20s));
  }

  // Exit twice in the desktop's options bar: the first press shows the banner and the desktop
  // runs on; the second ends it.
  void desktop_exits() {
    const std::string window = window_on(desktop_x_->display(), "tiltaim desktop",
                                         default_window_size(BuildRole::Desktop));
    ASSERT_FALSE(window.empty());
    click(desktop_x_->display(), window, exit_button_);
    ASSERT_TRUE(wait_for_file_text(dir_ / "desktop.log", "banner: Press Exit again to quit", 20s))
        << read_file(dir_ / "desktop.log");
    ASSERT_TRUE(wait_for_file_text(dir_ / "desktop.log", "screenshot:", 20s));
    EXPECT_EQ(desktop_->wait_exit(0ms), std::nullopt) << "a first press only asks";
    click(desktop_x_->display(), window, exit_button_);
    EXPECT_EQ(desktop_->wait_exit(20s), 0) << read_file(dir_ / "desktop.log");
  }

  static std::vector<std::string> windowed(std::vector<std::string> args) {
    std::erase(args, std::string("--headless"));
    return args;
  }

  TempDir dir_;
  std::unique_ptr<XvfbServer> phone_x_;
  std::unique_ptr<XvfbServer> desktop_x_;
  LanPorts ports_;
  std::unique_ptr<ChildProcess> desktop_;
  std::unique_ptr<ChildProcess> phone_;
  std::filesystem::path banner_png_ = dir_ / "banner.png";
  std::filesystem::path injected_log_ = dir_ / "injected.log";
  Point fire_area_;
  Point exit_button_;
};

TEST_F(RealWindows, AClickOnThePhonesFireAreaClicksOnTheDesktopsServerAndExitAsksFirst) {
  {
    PhoneLayout phone;
    fire_area_ = phone.fire_area();
  }
  {
    DesktopLayout desktop;
    exit_button_ = desktop.exit_button();
  }
  ASSERT_FALSE(HasFatalFailure());

  // What the desktop's server sees, from before the desktop starts.
  ::setenv("DISPLAY", desktop_x_->display().c_str(), 1);
  ChildProcess xi2(find_in_path("xinput"), {"test-xi2", "--root"}, dir_ / "xi2.txt");
  ASSERT_TRUE(xi2.wait_for_output("Virtual core XTEST pointer", 10s)) << xi2.output();
  const int xtest = xtest_pointer_id(xi2.output());
  ASSERT_GT(xtest, 0) << xi2.output();
  XClient watcher(desktop_x_->display());
  ASSERT_TRUE(watcher.connected());

  ASSERT_NO_FATAL_FAILURE(start_desktop(Injector::XTest));
  ASSERT_NO_FATAL_FAILURE(start_phone());
  ASSERT_NO_FATAL_FAILURE(wait_for_game_view());
  const PointerAt aimed = watcher.pointer_once_at(kCalibratedCentre, 10.0);
  EXPECT_EQ(aimed.x, kCalibratedCentre.x);
  EXPECT_EQ(aimed.y, kCalibratedCentre.y);
  // xinput reads the server on a connection of its own: what it prints may come a moment after
  // the pointer query's answer.
  const std::vector<XiEvent> moved = events_of(
      xi2, 0, 1, [&](const XiEvent& e) { return e.type == "RawMotion" && e.source == xtest; });
  EXPECT_EQ(moved.size(), 1u) << "the desktop's server saw the injected pointer move";
  const size_t before_click = xi2.output().size();
  for (const XiEvent& e : parse_xi2(xi2.output()))
    EXPECT_EQ(e.type.find("Button"), std::string::npos) << "no button before the click";

  const std::string phone_window =
      window_on(phone_x_->display(), "tiltaim phone", default_window_size(BuildRole::Phone));
  ASSERT_FALSE(phone_window.empty());
  click(phone_x_->display(), phone_window, fire_area_);
  const std::vector<XiEvent> buttons = events_of(xi2, before_click, 2, [](const XiEvent& e) {
    return e.type == "RawButtonPress" || e.type == "RawButtonRelease";
  });
  ASSERT_EQ(buttons.size(), 2u) << read_file(dir_ / "desktop.log");
  EXPECT_EQ(buttons[0].type, "RawButtonPress");
  EXPECT_EQ(buttons[1].type, "RawButtonRelease");
  for (const XiEvent& e : buttons) {
    EXPECT_EQ(e.detail, 1) << "the left button";
    EXPECT_EQ(e.source, xtest) << "injected, not a click of the test's own";
  }
  const PointerAt fired = watcher.pointer();
  EXPECT_EQ(fired.x, kCalibratedCentre.x) << "the click did not move the pointer";
  EXPECT_EQ(fired.y, kCalibratedCentre.y);
  xi2.kill_now();

  ASSERT_NO_FATAL_FAILURE(phone_leaves(phone_window));
  ASSERT_NO_FATAL_FAILURE(desktop_exits());
  EXPECT_TRUE(std::filesystem::exists(banner_png_));
}

TEST_F(RealWindows, TheSameClickThroughTheLogInjectorWritesTheSamePixelAndButtons) {
  {
    PhoneLayout phone;
    fire_area_ = phone.fire_area();
  }
  {
    DesktopLayout desktop;
    exit_button_ = desktop.exit_button();
  }
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_NO_FATAL_FAILURE(start_desktop(Injector::Log));
  ASSERT_NO_FATAL_FAILURE(start_phone());
  ASSERT_NO_FATAL_FAILURE(wait_for_game_view());
  const std::string centre = injector_log_line_for_move(kCalibratedCentre.x, kCalibratedCentre.y);
  ASSERT_TRUE(wait_for_file_text(injected_log_, centre, 10s)) << read_file(injected_log_);
  const std::string down = injector_log_line_for_button(MouseButton::Left, ButtonState::Down);
  const std::string up = injector_log_line_for_button(MouseButton::Left, ButtonState::Up);
  EXPECT_EQ(read_file(injected_log_).find(down), std::string::npos) << "no button before";

  const std::string phone_window =
      window_on(phone_x_->display(), "tiltaim phone", default_window_size(BuildRole::Phone));
  ASSERT_FALSE(phone_window.empty());
  click(phone_x_->display(), phone_window, fire_area_);
  ASSERT_TRUE(wait_for_file_text(injected_log_, up, 10s)) << read_file(injected_log_);
  const std::string injected = read_file(injected_log_);
  EXPECT_EQ(count_of(injected, down), 1);
  EXPECT_EQ(count_of(injected, up), 1);
  EXPECT_LT(injected.find(down), injected.find(up));
  // Every move before the release is to the centre: the click moved nothing.
  std::istringstream lines(injected.substr(0, injected.find(up)));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("SetCursorPos", 0) == 0) {
      EXPECT_EQ(line + "\n", centre);
    }

  ASSERT_NO_FATAL_FAILURE(phone_leaves(phone_window));
  ASSERT_NO_FATAL_FAILURE(desktop_exits());
}

}  // namespace
}  // namespace tiltaim::test
