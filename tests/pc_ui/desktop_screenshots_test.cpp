// Every desktop screen as the program draws it, taken through the script action `screenshot` on
// SDL's offscreen driver: the lobby with a taken port, the first-start and normal menus with a
// phone connected, aiming and paused, the full-screen question, the developer panel (opened by a
// held touch), the exit banner, the pairing dialog for a phone it does not know and the mini-game's
// bar, and the first start on a local network with the QR code of the page for phones in a
// browser. A few pixels are checked against the theme.
//
// The pictures go to a temporary folder, or to $TILTAIM_SCREENS_DIR when it is set
// (tools/update_screens.sh sets it to docs/screens/).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ui/theme.h"
#include "discovery/network_lab.h"
#include "pc_ui/desktop_app_fixture.h"
#include "pc_ui/ui_server_menu.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/scoped_environment.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

// A UDP port bound by another program (no address reuse), so the desktop cannot serve on it.
class TakenPort {
 public:
  TakenPort() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~TakenPort() { close(fd_); }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

class DesktopScreenshots : public DesktopApp {
 protected:
  void SetUp() override {
    if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    env_.set("SDL_VIDEODRIVER", "offscreen");
    if (const char* dir = std::getenv("TILTAIM_SCREENS_DIR")) screens_ = dir;
    std::filesystem::create_directories(screens_);
  }

  std::string shot(const char* name) const { return (screens_ / name).string(); }
  test::ScopedEnvironment env_;

  // A windowed desktop, never moving this machine's cursor.
  std::vector<std::string> desktop_args(const LanPorts& ports, const std::string& port,
                                        const std::filesystem::path& script) const {
    return {"desktop",
            "--verbose",
            "--log-file",
            (dir_ / "desktop.log").string(),
            "--prefs",
            (dir_ / "desktop.prefs").string(),
            "--port",
            port,
            "--discovery-port",
            ports.discovery,
            "--broadcast-address",
            "127.255.255.255",
            "--web-port",
            "0",
            "--injector",
            "none",
            "--script",
            script.string()};
  }

  std::filesystem::path write_script(const std::string& name,
                                     const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return dir_.write(name, text);
  }

  TempDir dir_;
  std::filesystem::path screens_ = dir_ / "screens";
};

TEST_F(DesktopScreenshots, EveryScreenOfTheDesktop) {
  // Where the touches land, from the same scenes laid out for the same window here.
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  component_of<UIServerMenu>("MenuCard").ButtonPlayPro();
  get("DeveloperPanel").set_active(true);
  frame();
  const std::string card = at("NormalPanel/Title");
  const std::string close = at("DeveloperPanel/Card/Close");

  {
    TakenPort taken;
    ASSERT_NE(taken.port(), 0);
    const LanPorts ports = LanPorts::pick();
    const auto script =
        write_script("lobby.txt", {
                                      "wait 10 log cannot start the server",
                                      "0.3 screenshot " + shot("desktop_lobby_port_taken.png"),
                                      "quit",
                                  });
    ChildProcess desktop(tiltaim_binary(),
                         desktop_args(ports, std::to_string(taken.port()), script),
                         dir_ / "lobby.out");
    ASSERT_EQ(desktop.wait_exit(30s), 0) << desktop.output();
  }

  const auto script =
      write_script("desktop.txt", {
                                      "wait 10 scene Game",
                                      "0.5 screenshot " + shot("desktop_first_start.png"),
                                      "0.6 call UIServerMenu.ButtonPlayPro",
                                      "wait 20 players 1",
                                      // The phone calibrates 2 s after it connected.
                                      "0.3 screenshot " + shot("desktop_phone_connected.png"),
                                      "wait 20 log is aiming",
                                      "0.3 screenshot " + shot("desktop_aiming.png"),
                                      "0.4 call UIShortOptionsServer.ButtonPause",
                                      "0.7 screenshot " + shot("desktop_paused.png"),
                                      "0.8 call UIShortOptionsServer.ButtonPause",
                                      "0.9 call UIServerMenu.ButtonStartCubezap",
                                      "1.2 screenshot " + shot("desktop_full_screen_question.png"),
                                      "1.25 key Tab",
                                      "wait 5 log keyboard focus: Yes",
                                      "0.1 screenshot " + shot("desktop_keyboard_focus.png"),
                                      "0.2 call UIAskFullScreen.ButtonNo",
                                      // Held for 1.8 s: the developer panel opens after 1.5 s.
                                      "0.3 touch down " + card,
                                      "2.1 screenshot " + shot("desktop_developer_panel.png"),
                                      "2.2 touch up",
                                      "2.3 touch down " + close,
                                      "2.35 touch up",
                                      // The phone has not turned since its calibration.
                                      "wait 20 log the driving phone lies still",
                                      "0.3 screenshot " + shot("desktop_phone_at_rest.png"),
                                      "0.5 call UIShortOptionsServer.ButtonExit",
                                      "0.8 screenshot " + shot("desktop_exit_banner.png"),
                                      "0.9 call UIShortOptionsServer.ButtonExit",
                                  });
  // Started again on new ports when another program takes its game port first. The desktop
  // trusts the phone, so it connects without a pairing request.
  const auto phone_key = instance_fingerprint("phone", dir_ / "phone.prefs");
  ASSERT_TRUE(phone_key) << phone_key.message();
  auto serving = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto args = desktop_args(ports, ports.game, script);
        args.insert(args.end(), {"--trust", *phone_key});
        return args;
      },
      dir_ / "desktop.log", dir_ / "desktop.out");
  ASSERT_TRUE(serving) << serving.message();
  ChildProcess& desktop = *serving->process;
  auto phone_args =
      instance_args("phone", dir_ / "phone.log", dir_ / "phone.prefs", serving->ports);
  phone_args.insert(phone_args.end(), {"--orientation", "none", "--script"});
  phone_args.push_back(write_script("phone.txt",
                                    {
                                        "wait 15 guide ServerFound",
                                        "call UINetworkScrollView.ButtonConnectToSelected",
                                        "wait 10 scene Game",
                                        "2 call GyroToMouseConvertor.DoCalibrate",
                                        "wait 40 log client stopped",
                                        "quit",
                                    })
                           .string());
  ChildProcess phone(tiltaim_binary(), phone_args, dir_ / "phone.out");
  ASSERT_EQ(desktop.wait_exit(60s), 0) << desktop.output() << read_file(dir_ / "desktop.log");
  const std::string log = read_file(dir_ / "desktop.log");
  EXPECT_NE(log.find("guide: Connected"), std::string::npos)
      << "the desktop's own guide sees the phone\n"
      << log;

  {
    // The desktop's user opens pairing ("Pair a phone"): the dialog counts down, waiting; a
    // phone the desktop does not know asks to pair and is listed with its name, address, key
    // and code until the desktop's user refuses it.
    const auto pairing =
        write_script("pairing.txt", {
                                        "wait 10 scene Game",
                                        "0.3 call UIPairingDialog.ButtonPairAPhone",
                                        "0.8 screenshot " + shot("desktop_pairing_open.png"),
                                        "wait 20 log pairing request from",
                                        "0.5 screenshot " + shot("desktop_pairing.png"),
                                        "0.6 call Pairing.Refuse",
                                        "0.8 quit",
                                    });
    auto asked = start_serving_desktop(
        [&](const LanPorts& ports) {
          // Open from the start as well, so that a phone quicker than the script is not refused.
          auto args = desktop_args(ports, ports.game, pairing);
          args.insert(args.end(), {"--pairing-window", "60"});
          return args;
        },
        dir_ / "desktop.log", dir_ / "pairing.out");
    ASSERT_TRUE(asked) << asked.message();
    auto stranger_args =
        instance_args("phone", dir_ / "stranger.log", dir_ / "stranger.prefs", asked->ports);
    stranger_args.insert(stranger_args.end(),
                         {"--orientation", "none", "--run-for", "40", "--script"});
    stranger_args.push_back(write_script("stranger.txt",
                                         {
                                             "wait 15 guide ServerFound",
                                             // After the dialog's empty picture.
                                             "3 call UINetworkScrollView.ButtonConnectToSelected",
                                         })
                                .string());
    ChildProcess stranger(tiltaim_binary(), stranger_args, dir_ / "stranger.out");
    ASSERT_EQ(asked->process->wait_exit(40s), 0)
        << asked->process->output() << read_file(dir_ / "desktop.log");
  }

  {
    // The offscreen driver's GL renderer keeps drawing into the windowed size after the switch
    // to full screen; SDL's software renderer follows it.
    env_.set("SDL_RENDER_DRIVER", "software");
    const auto game =
        write_script("cubezap.txt", {
                                        "wait 10 scene Game",
                                        "0.5 call UIServerMenu.ButtonStartCubezap",
                                        "0.6 call UIAskFullScreen.ButtonYes",
                                        "wait 5 scene Cubezap",
                                        "1.0 screenshot " + shot("desktop_cubezap.png"),
                                        "1.1 call UIShortOptionsServer.ButtonExit",
                                        "1.2 call UIShortOptionsServer.ButtonExit",
                                        "wait 5 scene Game",
                                        "0.2 quit",
                                    });
    auto mini_game = start_serving_desktop(
        [&](const LanPorts& ports) { return desktop_args(ports, ports.game, game); },
        dir_ / "desktop.log", dir_ / "cubezap.out");
    env_.unset("SDL_RENDER_DRIVER");
    ASSERT_TRUE(mini_game) << mini_game.message();
    ASSERT_EQ(mini_game->process->wait_exit(30s), 0) << mini_game->process->output();
  }

  for (const char* name :
       {"desktop_lobby_port_taken.png", "desktop_first_start.png", "desktop_phone_connected.png",
        "desktop_aiming.png", "desktop_paused.png", "desktop_full_screen_question.png",
        "desktop_developer_panel.png", "desktop_exit_banner.png", "desktop_pairing.png",
        "desktop_pairing_open.png", "desktop_keyboard_focus.png", "desktop_phone_at_rest.png"}) {
    Picture picture(shot(name));
    ASSERT_TRUE(picture.ok()) << name;
    EXPECT_EQ(picture.width(), 1280) << name;
    EXPECT_EQ(picture.height(), 720) << name;
  }
  for (const char* name : {"desktop_lobby_port_taken.png", "desktop_phone_connected.png"})
    expect_near(Picture(shot(name)).at(640, 650), theme::kBackground, name);
  Picture port_taken(shot("desktop_lobby_port_taken.png"));
  expect_near(port_taken.at(640, 200), theme::kDanger, "the card's error box");
  Picture first(shot("desktop_first_start.png"));
  expect_near(first.at(1250, 45), theme::kDanger, "the Exit button's edge");
  expect_near(first.at(1230, 110), theme::kPanel, "the menu card");
  Picture question(shot("desktop_full_screen_question.png"));
  const Pixel dimmed = question.at(640, 700);
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 30) << "the question dims what lies below it";
  Picture cubezap(shot("desktop_cubezap.png"));
  ASSERT_TRUE(cubezap.ok());
  expect_near(cubezap.at(cubezap.width() / 2, 10), theme::kPanel, "the mini-game's bar");
}

// On a local network, with the page for phones in a browser served, the connection card shows the
// page's QR code and the welcome speaks of scanning it instead of installing anything. The
// desktop runs in a namespace LAN's host, the only way to give it a local address here.
TEST_F(DesktopScreenshots, FirstStartWithThePageCode) {
  std::string why_not;
  const auto lab = NetworkLab::create(1, why_not);
  if (!lab) GTEST_SKIP() << "namespace LAN not available: " << why_not;
  const auto page = dir_ / "page";
  std::filesystem::create_directories(page);
  dir_.write("page/index.html", "<!doctype html><title>the phone's page</title>");
  const auto script =
      write_script("page_code.txt", {
                                        "wait 10 scene Game",
                                        "1.5 screenshot " + shot("desktop_first_start_code.png"),
                                        "1.6 quit",
                                    });
  const LanPorts ports = LanPorts::pick();
  auto args = desktop_args(ports, ports.game, script);
  // The namespace is this test's own, so the default web port is free in it.
  const auto web = std::find(args.begin(), args.end(), "--web-port");
  args.erase(web, web + 2);
  *(std::find(args.begin(), args.end(), "--broadcast-address") + 1) = lab->broadcast_address();
  args.insert(args.end(), {"--web-root", page.string()});
  ChildProcess desktop(lab->ip_program(), lab->exec_args(1, tiltaim_binary(), args),
                       dir_ / "page_code.out");
  ASSERT_EQ(desktop.wait_exit(30s), 0)
      << desktop.output() << read_file(dir_ / "desktop.log") << lab->log();
  Picture picture(shot("desktop_first_start_code.png"));
  ASSERT_TRUE(picture.ok());
  // The corner of the quiet zone round the code, at the card's top right.
  const Pixel quiet_zone = picture.at(510, 192);
  EXPECT_GT(quiet_zone.r + quiet_zone.g + quiet_zone.b, 3 * 240) << "the code's light square";
}

}  // namespace
}  // namespace tiltaim::test
