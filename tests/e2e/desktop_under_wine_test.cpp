// The Windows desktop (the cross-built tiltaim.exe) under Wine, each run on an Xvfb server of its
// own that the test starts:
// - headless, and again with its window open, it serves and announces on loopback, a Linux
//   phone hears it, and the same phone trusted with --trust connects, calibrates, turns and fires
//   from a replayed orientation; the user32 calls move the X pointer to the same pixels, plateau
//   by plateau, as the Linux desktop's XTEST calls do on a server of the same size for the same
//   poses. Wine moves the X pointer for
//   SetCursorPos but keeps mouse_event's clicks among its own windows, so the click is seen by a
//   Windows window over the screen (tests/windows/click_witness.cpp) where the Linux run's is
//   seen by an X window;
// - with a window, it opens it at the scale of the system's DPI (as the display settings set it),
//   draws the first screen with the font shipped beside the program and writes it as PNG. The
//   96 dpi picture goes to $TILTAIM_WINE_SCREENSHOT when set, else to desktop_windows.png in
//   $TILTAIM_SCREENS_DIR when that is set (tools/update_screens.sh), else to a temporary folder;
//   the 144 dpi one goes beside it, its name ending in _144dpi.
// The Windows build is looked for in $TILTAIM_WINDOWS_BUILD, else build-windows of the source
// tree (tools/run_tests.sh builds it before this suite). Skipped when Wine, Xvfb or that build is
// missing, except under CI=true, where a missing one fails.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/net/fingerprint.h"
#include "e2e/pointer_road_fixture.h"
#include "https_get.h"
#include "net_side.h"
#include "platform/lan/announcement_format.h"
#include "platform/websocket/websocket_client_transport.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Flat until 2.0 s, 5 degrees right, then 5 degrees up as well, then left and down of the
// centre; each pose is held long enough to show as a plateau of the pointer.
constexpr const char* kReplay =
    "0 0 0 0\n"
    "2.0 5 0 0\n"
    "2.6 5 5 0\n"
    "3.6 -8 -6 0\n";
constexpr const char* kScript =
    "1.0 call GyroToMouseConvertor.DoCalibrate\n"
    "3.1 call ClientCursor.CmdFire\n"
    "4.4 quit\n";

std::filesystem::path windows_build() {
  if (const char* given = std::getenv("TILTAIM_WINDOWS_BUILD"); given && *given) return given;
  return std::filesystem::path(TILTAIM_SOURCE_DIR) / "build-windows";
}

// A path of this machine as a Windows program under Wine names it: drive Z: is the root.
std::string wine_path(const std::filesystem::path& path) {
  std::string text = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// A pointer position and how long it stayed there, seconds.
struct Plateau {
  PointerAt at;
  double held_s;
};

// Records where the X pointer is each time it is asked, and reads the positions it stayed at.
class PointerTrail {
 public:
  void look(const XClient& x) {
    const PointerAt at = x.pointer();
    if (!samples_.empty() && samples_.back().at == at) return;
    samples_.push_back({at, Clock::now()});
  }
  // The positions held for at least `min_s` in a row, in order, each once where it repeats.
  std::vector<Plateau> plateaus(double min_s = 0.25) const {
    std::vector<Plateau> out;
    const auto end = Clock::now();
    for (size_t i = 0; i < samples_.size(); ++i) {
      const auto until = i + 1 < samples_.size() ? samples_[i + 1].when : end;
      const double held_s = std::chrono::duration<double>(until - samples_[i].when).count();
      if (held_s < min_s) continue;
      if (!out.empty() && out.back().at == samples_[i].at)
        out.back().held_s += held_s;
      else
        out.push_back({samples_[i].at, held_s});
    }
    return out;
  }

 private:
  struct Sample {
    PointerAt at;
    Clock::time_point when;
  };
  std::vector<Sample> samples_;
};

std::string describe(const std::vector<Plateau>& plateaus) {
  std::string s;
  for (const Plateau& p : plateaus) {
    char item[64];
    std::snprintf(item, sizeof item, "(%d,%d for %.2f s)", p.at.x, p.at.y, p.held_s);
    s += item;
  }
  return s;
}

// A left click as a window saw it: where it went down and came up, screen pixels.
struct Click {
  bool seen = false;
  PointerAt down{-1, -1}, up{-1, -1};
};

// The witness's lines: "down left X Y", "up left X Y" (Wine's own lines, in a new prefix, are
// skipped).
Click witnessed_click(const std::string& output) {
  Click click;
  std::istringstream lines(output);
  bool down = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string what, button;
    int x = 0, y = 0;
    if (!(in >> what >> button >> x >> y) || button != "left") continue;
    if (what == "down") click.down = {x, y}, down = true;
    if (what == "up" && down) click.up = {x, y}, click.seen = true;
  }
  return click;
}

class DesktopUnderWine : public PointerRoad {
 protected:
  void SetUp() override {
    PointerRoad::SetUp();
    if (IsSkipped()) return;
    wine_ = find_in_path("wine");
    if (wine_.empty()) wine_ = find_in_path("wine64");
    exe_ = windows_build() / "tiltaim.exe";
    std::string missing;
    if (wine_.empty())
      missing = "Wine is not installed (apt-get install wine64)";
    else if (!std::filesystem::exists(exe_))
      missing = exe_.string() + " is not built (tools/run_tests.sh cross-builds it)";
    if (!missing.empty()) {
      if (in_ci()) FAIL() << missing;
      GTEST_SKIP() << missing;
    }
    // A prefix of this test's own, since each test ends its Wine server, kept between runs
    // (making one takes a while); Wine's optional .NET and HTML engines are never installed.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    prefix_ = std::filesystem::path(TILTAIM_WINE_PREFIX_DIR) / name;
    std::error_code ec;
    std::filesystem::create_directories(prefix_.parent_path(), ec);
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  }

  void TearDown() override {
    // Wine's server and its helpers outlive the programs; end them before their X server.
    desktop_.reset();
    if (!prefix_.empty()) {
      const std::string server = find_in_path("wineserver");
      if (!server.empty()) ChildProcess(server, {"-k"}, dir_ / "wineserver.out").wait_exit(20s);
    }
    wine_display_.reset();
  }

  // Starts the X server Wine draws on and points DISPLAY at it; the test is skipped (failed
  // under CI) when Xvfb is missing. wine_display_up() tells whether it runs.
  void start_wine_display(int width_px, int height_px) {
    wine_display_ = std::make_unique<XvfbServer>(width_px, height_px);
    if (wine_display_->skipped()) {
      if (in_ci()) FAIL() << wine_display_->error();
      GTEST_SKIP() << wine_display_->error();
    }
    ASSERT_FALSE(wine_display_->display().empty()) << wine_display_->error();
    ::setenv("DISPLAY", wine_display_->display().c_str(), 1);
  }
  bool wine_display_up() const { return wine_display_ && !wine_display_->display().empty(); }

  std::vector<std::string> wine_args(const char* role, const std::filesystem::path& log,
                                     const std::filesystem::path& prefs,
                                     const LanPorts& ports) const {
    std::vector<std::string> a = instance_args(role, log, prefs, ports);
    // The files the Windows program is given, by their Windows names.
    for (size_t i = 0; i + 1 < a.size(); ++i)
      if (a[i] == "--log-file" || a[i] == "--prefs") a[i + 1] = wine_path(a[i + 1]);
    return a;
  }

  std::string wine_;
  std::filesystem::path exe_;
  std::filesystem::path prefix_;
  // The X server Wine runs on, kept until Wine has ended (TearDown).
  std::unique_ptr<XvfbServer> wine_display_;
};

// The command line as on Linux: the console program prints its help and version where it was
// started, with the Windows place of the preference file.
TEST_F(DesktopUnderWine, PrintsItsHelpAndVersionWhereItWasStarted) {
  ::unsetenv("DISPLAY");
  ChildProcess help(wine_, {exe_.string(), "--help"}, dir_ / "help.out");
  ASSERT_EQ(help.wait_exit(240s), 0) << read_file(dir_ / "help.out");
  // Text-mode output, as Windows programs write it: lines end in CR LF. (The first run in a new
  // prefix has Wine's own lines before the program's.)
  std::string text = read_file(dir_ / "help.out");
  EXPECT_NE(text.find("Usage: tiltaim desktop|phone [options]\r\n"), std::string::npos) << text;
  std::erase(text, '\r');
  EXPECT_NE(text.find("%APPDATA%\\tiltaim\\<role>.prefs"), std::string::npos) << text;
  ChildProcess version(wine_, {exe_.string(), "--version"}, dir_ / "version.out");
  ASSERT_EQ(version.wait_exit(60s), 0) << read_file(dir_ / "version.out");
  EXPECT_EQ(read_file(dir_ / "version.out"), "tiltaim " TILTAIM_PROJECT_VERSION "\r\n");
}

// The page for phones in a browser: the Windows desktop, its window open, serves its files and its
// announcement over HTTPS on its web port, with a certificate of its own kept beside its
// preferences, and a phone joins it over a WebSocket as it joins the Linux desktop; the frame
// loop waits on the window's messages and every socket of both listeners together.
TEST_F(DesktopUnderWine, ServesThePageOverHttpsAndTakesAWebSocketPhone) {
  start_wine_display(kWidth, kHeight);
  if (!wine_display_up()) return;
  const auto page = dir_ / "page";
  std::filesystem::create_directories(page);
  dir_.write("page/index.html", "<!doctype html><title>the phone's page</title>");
  NetworkConfig config = test_network_config();
  const std::string phone_print = fingerprint_of(test_crypto(), config.identity.public_key);
  std::string web_port;
  const auto log = dir_ / "web.log";
  auto desktop = start_serving_desktop(
      [&](const LanPorts& ports) {
        web_port = free_tcp_port();
        auto a = wine_args("desktop", log, dir_ / "web.prefs", ports);
        std::erase(a, std::string("--headless"));
        // The last --web-port given wins over the no-page default of the test options.
        for (const std::string& extra :
             {std::string("--web-port"), web_port, std::string("--web-root"), wine_path(page),
              std::string("--injector"), std::string("none"), std::string("--trust"), phone_print})
          a.push_back(extra);
        return a;
      },
      log, dir_ / "wine-web.out", 240s, {wine_, exe_.string()});
  ASSERT_TRUE(desktop) << desktop.message();
  desktop_ = std::move(desktop->process);
  const auto port = static_cast<std::uint16_t>(std::stoi(web_port));

  // The listener starts with the game port; Wine may still be a moment from answering on it.
  std::string answer;
  for (const auto until = Clock::now() + 30s; answer.empty() && Clock::now() < until;)
    if ((answer = https_get(port, "/")).empty()) {
      ASSERT_FALSE(desktop_->wait_exit(100ms)) << read_file(log);
    }
  EXPECT_NE(answer.find("the phone's page"), std::string::npos) << answer << read_file(log);
  answer = https_get(port, "/announcement");
  const std::size_t body = answer.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << answer << read_file(log);
  const std::string datagram = answer.substr(body + 4);
  const std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
  const DecodedAnnouncement decoded = decode_announcement(bytes, 0x7417A13D, 1024);
  // AnnouncementError{} is its None, a name Xlib's headers take for a macro.
  EXPECT_EQ(decoded.error, AnnouncementError{}) << "the same datagram the desktop broadcasts";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "web.tls.crt"));

  NetSide phone(std::make_unique<WebSocketClientTransport>(), config);
  phone.layer().set_network_address("127.0.0.1:" + web_port);
  ASSERT_TRUE(phone.layer().start_client());
  EXPECT_TRUE(phone.pump_until([&] { return phone.layer().is_client_connected(); }, 30.0))
      << read_file(log);
  EXPECT_TRUE(phone.pump_until(
      [&] { return read_file(log).find("is the trusted phone") != std::string::npos; }, 20.0))
      << read_file(log);
  phone.layer().stop_client();
  EXPECT_TRUE(wait_for_file_text(log, "connection 1 closed", 20s)) << read_file(log);

  ASSERT_EQ(::kill(desktop_->pid(), SIGINT), 0);
  EXPECT_EQ(desktop_->wait_exit(60s), 0) << read_file(log);
}

// Headless, as the run is, and with its window open, whose messages the frame loop waits
// on together with the network.
enum class WineDesktop { Headless, Windowed };

class DesktopUnderWineAiming : public DesktopUnderWine,
                               public ::testing::WithParamInterface<WineDesktop> {};

TEST_P(DesktopUnderWineAiming, ServesAnnouncesAndMovesTheXPointerToTheLinuxDesktopsPixels) {
  // The Linux desktop first, with XTEST, on a server of the same size: its pixels are the
  // reference.
  std::vector<Plateau> linux_plateaus;
  Click linux_click;
  {
    XvfbServer server(kWidth, kHeight);
    if (server.skipped()) {
      if (in_ci()) FAIL() << server.error();
      GTEST_SKIP() << server.error();
    }
    ASSERT_FALSE(server.display().empty()) << server.error();
    XClient window(server.display());
    ASSERT_TRUE(window.connected() && window.map_window(kWidth, kHeight));
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(start_desktop({"--injector", "xtest"}));
    PointerTrail trail;
    XEvent press{}, release{};
    bool pressed = false;
    const int code = run_phone(
        kReplay,
        [&] {
          trail.look(window);
          if (!pressed) pressed = window.next_event(press, ButtonPress, 0.0);
          if (pressed && !linux_click.seen)
            linux_click.seen = window.next_event(release, ButtonRelease, 0.0);
        },
        kScript);
    ASSERT_EQ(code, 0) << phone_output();
    desktop_.reset();
    linux_plateaus = trail.plateaus();
    if (linux_click.seen) {
      linux_click.down = {press.xbutton.x_root, press.xbutton.y_root};
      linux_click.up = {release.xbutton.x_root, release.xbutton.y_root};
    }
  }
  std::printf("Linux desktop (XTEST): %s, click at %d,%d\n", describe(linux_plateaus).c_str(),
              linux_click.down.x, linux_click.down.y);
  ASSERT_TRUE(linux_click.seen) << desktop_output();
  ASSERT_GE(linux_plateaus.size(), 3u) << describe(linux_plateaus);

  // The Windows desktop under Wine on a server of its own.
  start_wine_display(kWidth, kHeight);
  if (!wine_display_up()) return;
  XClient x(wine_display_->display());
  ASSERT_TRUE(x.connected());
  const auto witness_out = dir_ / "witness.out";
  ChildProcess witness(wine_, {(windows_build() / "tests/windows/click_witness.exe").string()},
                       witness_out);
  // The first start in a new prefix makes it: minutes on a loaded machine.
  const auto ready_by = Clock::now() + 240s;
  while (read_file(witness_out).find("ready") == std::string::npos && Clock::now() < ready_by)
    ASSERT_FALSE(witness.wait_exit(50ms)) << read_file(witness_out);
  ASSERT_NE(read_file(witness_out).find("ready"), std::string::npos) << read_file(witness_out);
  EXPECT_NE(read_file(witness_out).find("ready 1024 768"), std::string::npos)
      << "Windows' primary monitor is not the X screen: " << read_file(witness_out);

  // A phone that never met the Linux desktop, which listened on the same address with another
  // key.
  for (const char* name : {"phone.prefs", "phone.key"}) std::filesystem::remove(dir_ / name);
  const auto trust = trust_the_phone();
  // Its files in a folder named beyond ASCII, as Windows user profiles often are: the command
  // line's UTF-8 names the same folder.
  const auto files = dir_ / std::filesystem::path(u8"Zürich Пользователь");
  std::filesystem::create_directories(files);
  const auto log = files / "desktop.log";
  auto desktop = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = wine_args("desktop", log, files / "desktop.prefs", ports);
        if (GetParam() == WineDesktop::Windowed) std::erase(a, std::string("--headless"));
        a.insert(a.end(), trust.begin(), trust.end());
        return a;
      },
      log, dir_ / "wine-desktop.out", 60s, {wine_, exe_.string()});
  ASSERT_TRUE(desktop) << desktop.message();
  desktop_ = std::move(desktop->process);
  ports_ = desktop->ports;
  game_port_ = ports_.game;
  ASSERT_NE(wait_for_file_text_after(log, "discovery: announcing", 0, 20s), std::string::npos)
      << read_file(log);

  // A Linux phone in its lobby hears the announcement.
  {
    auto a = common("phone");
    for (const char* extra : {"--orientation", "none", "--script"}) a.push_back(extra);
    a.push_back(dir_.write("lobby.script", "wait 20 log server list: 1 entry\nquit\n").string());
    ChildProcess lobby(tiltaim_binary(), a, dir_ / "lobby.out");
    EXPECT_EQ(lobby.wait_exit(40s), 0) << read_file(dir_ / "lobby.out");
  }

  PointerTrail trail;
  Click wine_click;
  const int code = run_phone(
      kReplay,
      [&] {
        trail.look(x);
        if (!wine_click.seen) wine_click = witnessed_click(read_file(witness_out));
      },
      kScript);
  ASSERT_EQ(code, 0) << phone_output();
  const std::vector<Plateau> wine_plateaus = trail.plateaus();
  std::printf("Windows desktop under Wine (user32): %s, click at %d,%d\n",
              describe(wine_plateaus).c_str(), wine_click.down.x, wine_click.down.y);

  ASSERT_EQ(wine_plateaus.size(), linux_plateaus.size())
      << "Wine " << describe(wine_plateaus) << "\nLinux " << describe(linux_plateaus) << "\n"
      << read_file(log);
  for (size_t i = 0; i < wine_plateaus.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(wine_plateaus[i].at, linux_plateaus[i].at)
        << "Wine " << wine_plateaus[i].at.x << "," << wine_plateaus[i].at.y << ", Linux "
        << linux_plateaus[i].at.x << "," << linux_plateaus[i].at.y;
  }
  // The default injector on Windows aims at Windows' own monitor layout.
  EXPECT_NE(read_file(log).find("the phones aim at a monitor of 1024x768 at 0,0"),
            std::string::npos)
      << read_file(log);
  ASSERT_TRUE(wine_click.seen) << "the witness saw: " << read_file(witness_out);
  EXPECT_EQ(wine_click.down, linux_click.down);
  EXPECT_EQ(wine_click.up, linux_click.up);
  EXPECT_TRUE(std::filesystem::exists(files / "desktop.key"));

  // Ctrl-C, which Wine gives the program as the console's Ctrl-C event, ends it cleanly.
  ASSERT_EQ(::kill(desktop_->pid(), SIGINT), 0);
  EXPECT_EQ(desktop_->wait_exit(60s), 0) << read_file(log);
  EXPECT_NE(read_file(log).find("frames: "), std::string::npos) << read_file(log);
}

INSTANTIATE_TEST_SUITE_P(Wine, DesktopUnderWineAiming,
                         ::testing::Values(WineDesktop::Headless, WineDesktop::Windowed),
                         [](const auto& info) {
                           return info.param == WineDesktop::Headless ? "Headless" : "Windowed";
                         });

// The system's DPI, as Windows' display settings set it, and the window it gives: the
// desktop's default 1280x720 at 96 dpi, half as large again at 144 dpi (150 %).
struct DpiCase {
  int dpi;
  unsigned width_px, height_px;
};

class DesktopWindowUnderWine : public DesktopUnderWine,
                               public ::testing::WithParamInterface<DpiCase> {};

TEST_P(DesktopWindowUnderWine, OpensItsWindowAtTheSystemsScaleAndDrawsItsFirstScreen) {
  const DpiCase& c = GetParam();
  // Room for the larger window with its title bar.
  start_wine_display(2560, 1600);
  if (!wine_display_up()) return;
  // The setting Windows keeps for the whole session, read when a program starts.
  ChildProcess set_dpi(wine_,
                       {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                        "REG_DWORD", "/d", std::to_string(c.dpi), "/f"},
                       dir_ / "reg.out");
  ASSERT_EQ(set_dpi.wait_exit(240s), 0) << read_file(dir_ / "reg.out");

  const char* wanted = std::getenv("TILTAIM_WINE_SCREENSHOT");
  const char* screens = std::getenv("TILTAIM_SCREENS_DIR");
  std::filesystem::path picture = wanted && *wanted ? std::filesystem::path(wanted)
                                  : screens && *screens
                                      ? std::filesystem::path(screens) / "desktop_windows.png"
                                      : dir_ / "desktop_windows.png";
  if (c.dpi != 96)
    picture.replace_filename(picture.stem().string() + "_" + std::to_string(c.dpi) + "dpi" +
                             picture.extension().string());
  std::error_code ec;
  std::filesystem::remove(picture, ec);
  const auto script = dir_.write(
      "window.script", "wait 60 scene Game\n1.0 screenshot " + wine_path(picture) + "\nquit\n");
  std::vector<std::string> a =
      wine_args("desktop", dir_ / "window.log", dir_ / "window.prefs", LanPorts::pick());
  std::erase(a, std::string("--headless"));
  for (const std::string& extra :
       {std::string("--injector"), std::string("none"), std::string("--script"), wine_path(script)})
    a.push_back(extra);
  a.insert(a.begin(), exe_.string());
  ChildProcess desktop(wine_, a, dir_ / "window.out");
  const auto code = desktop.wait_exit(240s);
  ASSERT_EQ(code, 0) << read_file(dir_ / "window.out") << read_file(dir_ / "window.log");
  const std::string png = read_file(picture);
  ASSERT_GT(png.size(), 24u) << read_file(dir_ / "window.log");
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), c.width_px);
  EXPECT_EQ(be32(20), c.height_px);
  std::printf("the window under Wine at %d dpi: %s (%zu bytes)\n", c.dpi, picture.c_str(),
              png.size());
}

// Named for tools/update_screens.sh, which takes every "Screenshots" test's pictures again.
INSTANTIATE_TEST_SUITE_P(WineScreenshots, DesktopWindowUnderWine,
                         ::testing::Values(DpiCase{96, 1280, 720}, DpiCase{144, 1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

}  // namespace
}  // namespace tiltaim::test
