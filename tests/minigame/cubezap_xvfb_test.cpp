// A whole game of Cubezap played through the phone road under an Xvfb server the test starts
// itself: the desktop runs in its window with the X11 injector, a phone replays an orientation
// and fires by script. The desktop's script opens the mini-game from its menu behind the
// full-screen question, seeds the random generator and presses Play; the first block's place
// and size follow from that seed, so the test knows where it will come to rest and points the
// phone there. The X pointer goes where the phone points, the phone's fires press the left
// button, the block breaks and scores, and the blocks nobody shoots pile up until one turns to
// stone in the loss zone and ends the game; the game-over card shows the score, then the menu's
// leaderboard shows it first, in red.
//
// Screenshots of the menu, a break-up in flight, play, the game-over card and the leaderboard
// after it are taken by the desktop's script; they go to TILTAIM_SCREENS_DIR when it is set (the
// docs' docs/screens/), else to a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cubezap_scene.h"
#include "core/platform.h"
#include "core/random.h"
#include "core/render/camera.h"
#include "core/runtime.h"
#include "core/ui/theme.h"
#include "platform/headless/headless_window.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The phone's default screen: 47.5 degrees across both ways (size 0.5, ratio 1:1).
constexpr float kScreenDeg = 47.5f;

// The first block of a game started right after Random::seed(seed): the wave kind, the spawn
// line's draw and the three stretch factors, drawn in the spawner's order.
struct FirstBlock {
  int kind;
  float x_wu;     // where it falls
  float rest_wu;  // the height of its centre once it stands on the floor
};

FirstBlock first_block_of(std::uint64_t seed) {
  Runtime draws;  // a runtime of its own holds the generator the game's would start from
  Random::seed(seed);
  FirstBlock b{};
  b.kind = Random::range_inclusive(0, 2);
  const float r = Random::range(-1.0f, 1.0f);
  b.x_wu = cubezap::kFieldWidth_wu * 0.5f + cubezap::kSpawnLineWidth_wu * 0.5f * r;
  Random::range_inclusive(1, 4);
  b.rest_wu = static_cast<float>(Random::range_inclusive(1, 4)) * 0.5f;
  Random::range_inclusive(1, 4);
  return b;
}

Vec2 pixel_of(Vec2 field_wu);

// Where the phone aims at the block once it rests: half a unit below its top.
Vec2 aim_at(const FirstBlock& block) {
  return {block.x_wu, 2.0f * block.rest_wu - 0.5f};
}

// A seed whose first wave drops its one block at once (InBlock) near the middle, tall enough
// that the phone aims at it in the part of the picture that is on the screen. Without a window
// manager the X window keeps the size it opened at (fitted to the screen, less a title bar's
// height: 656 px high here) when the game goes full screen, while the picture is laid out for
// the whole screen: its bottom edge lies past the window's, where clicks reach no window.
std::uint64_t pick_seed(FirstBlock& block) {
  for (std::uint64_t seed = 1; seed < 1000; ++seed) {
    block = first_block_of(seed);
    if (block.kind == 0 && block.x_wu > 10.0f && block.x_wu < 22.0f &&
        pixel_of(aim_at(block)).y < 640.0f)
      return seed;
  }
  ADD_FAILURE() << "no seed drops a block where the phone can aim";
  return 1;
}

// The window pixel where the scene's camera shows a point of the field's plane: the camera
// draws in the field's part of the window, below the heads-up display's row.
Vec2 pixel_of(Vec2 field_wu) {
  HeadlessWindow window({kWidth, kHeight});
  Platform services;
  services.window = &window;
  ScopedPlatform scoped(services);
  Runtime rt;
  Camera& camera = *cubezap::build_camera(rt).get_component<Camera>();
  const float top_px =
      cubezap::kFieldAreaTop_px *
      theme::kDesktop.canvas.scale_for({static_cast<float>(kWidth), static_cast<float>(kHeight)}) /
      static_cast<float>(kHeight);
  camera.rect = {0.0f, top_px, 1.0f, 1.0f - top_px};
  rt.step(0.01f);
  return camera.world_to_screen({field_wu.x, field_wu.y, 0.0f})->position_px;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

// Pixels of the picture's box [x0, x1) x [y0, y1) that are a bright, pure red.
int red_pixels(const Picture& picture, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Pixel p = picture.at(x, y);
      n += p.r > 200 && p.g < 70 && p.b < 70 ? 1 : 0;
    }
  return n;
}

TEST(CubezapScreenshotsUnderX, APhonePlaysAWholeGameThroughTheRealPointer) {
  if (tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  XvfbServer server(kWidth, kHeight);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  XClient watcher(server.display());
  ASSERT_TRUE(watcher.connected());

  TempDir dir;
  const char* wanted = std::getenv("TILTAIM_SCREENS_DIR");
  const std::filesystem::path out = wanted && *wanted ? wanted : (dir / "screens").string();
  std::filesystem::create_directories(out);
  auto shot = [&](const std::string& name) { return (out / (name + ".png")).string(); };

  FirstBlock block{};
  const std::uint64_t seed = pick_seed(block);
  const Vec2 aim_px = pixel_of(aim_at(block));
  const float fx = aim_px.x / kWidth, fy = aim_px.y / kHeight;
  const int want_x = static_cast<int>(fx * kWidth), want_y = static_cast<int>(fy * kHeight);

  // Times count from the moment the phone is in: the desktop's "players 1", the phone's "scene
  // Game". The block drops about 1.8 s later, lands on the floor about 2 s after that and turns
  // to stone a second later: the phone fires a whole magazine, one shot every 0.2 s, from just
  // before it lands until it would be stone.
  const std::string desktop_script =
      "wait 30 players 1\n"
      "0.5 call UIServerMenu.ButtonStartCubezap\n"
      "0.7 call UIAskFullScreen.ButtonYes\n"
      "wait 5 scene Cubezap\n"
      "1.0 screenshot " +
      shot("cubezap_menu") +
      "\n"
      "1.1 call Random.Seed " +
      std::to_string(seed) +
      "\n"
      "1.1 call UICubezapMenu.ButtonStart\n"
      "3.55 screenshot " +
      shot("cubezap_break_up") +
      "\n"
      "25 screenshot " +
      shot("cubezap_play") +
      "\n"
      "wait 240 log Cubezap: game over\n"
      "0.5 screenshot " +
      shot("cubezap_game_over") +
      "\n"
      "11 screenshot " +
      shot("cubezap_leaderboard") +
      "\n"
      "11.2 quit\n";
  std::string fires;
  for (double at : {3.9, 4.1, 4.3, 4.5, 4.7, 4.9})
    fires += seconds(at) + " call ClientCursor.CmdFire\n";

  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  // The desktop trusts this phone, so the game meets no pairing prompt.
  const auto phone_key = instance_fingerprint("phone", dir / "phone.prefs");
  ASSERT_TRUE(phone_key) << phone_key.message();
  auto desktop = start_serving_desktop(
      [&](const LanPorts& ports) {
        auto a = instance_args("desktop", dir / "desktop.log", dir / "desktop.prefs", ports);
        std::erase(a, std::string("--headless"));
        // At the screen's corner, so a pixel of the window is that pixel of the screen (the
        // pointer the phone aims): without a window manager, full screen keeps the window
        // where it was.
        for (const std::string& extra :
             {std::string("--window-position"), std::string("0,0"), std::string("--injector"),
              std::string("xtest"), std::string("--script"),
              dir.write("desktop.script", desktop_script).string(), std::string("--trust"),
              *phone_key})
          a.push_back(extra);
        return a;
      },
      dir / "desktop.log", dir / "desktop.out", 20s);
  ASSERT_TRUE(desktop) << desktop.message();

  // Still (the calibration's centre) until 3 s after its start, then pointing at the block.
  const float yaw_deg = (fx - 0.5f) * kScreenDeg;
  const float pitch_deg = (0.5f - fy) * kScreenDeg;
  const auto replay = dir.write("phone.replay", "0 0 0 0\n3.0 " + std::to_string(yaw_deg) + " " +
                                                    std::to_string(pitch_deg) + " 0\n");
  const auto phone_script = dir.write(
      "phone.script", "0.3 call PersonalNetworkManager.Connect 127.0.0.1:" + desktop->ports.game +
                          "\n"
                          "wait 10 scene Game\n"
                          "0.2 call GyroToMouseConvertor.DoCalibrate\n" +
                          fires);
  auto phone_args = instance_args("phone", dir / "phone.log", dir / "phone.prefs", desktop->ports);
  for (const std::string& extra : {std::string("--orientation"), "replay:" + replay.string(),
                                   std::string("--script"), phone_script.string()})
    phone_args.push_back(extra);
  ChildProcess phone(tiltaim_binary(), phone_args, dir / "phone.out");

  bool reached = false;
  PointerAt last{-1, -1};
  std::optional<int> code;
  const auto deadline = std::chrono::steady_clock::now() + 300s;
  while (!code && std::chrono::steady_clock::now() < deadline) {
    if (!reached) {
      last = watcher.pointer();
      // The phone's angles become fractions through its Euler decomposition, which is not
      // quite linear where yaw and pitch combine: a few pixels off, well inside the shot's
      // circle (1 wu, about 38 px here).
      reached = std::abs(last.x - want_x) <= 8 && std::abs(last.y - want_y) <= 8;
    }
    code = desktop->process->wait_exit(20ms);
  }
  const std::string log = read_file(dir / "desktop.log");
  ASSERT_EQ(code.value_or(-1), 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_TRUE(reached) << "the X pointer was last seen at " << last.x << "," << last.y
                       << ", not at " << want_x << "," << want_y;

  // "game over with N points, WHERE" to the end of its line.
  const std::string lead = "game over with ";
  const size_t at = log.find(lead);
  ASSERT_NE(at, std::string::npos) << log;
  char* after = nullptr;
  const long points = std::strtol(log.c_str() + at + lead.size(), &after, 10);
  const size_t line_end = std::min(log.find('\n', at), log.size());
  const size_t number_end = static_cast<size_t>(after - log.c_str());
  const std::string rest = log.substr(number_end, line_end - number_end);
  ASSERT_EQ(rest.rfind(" points, ", 0), 0u) << rest;
  const std::string place = rest.substr(std::string(" points, ").size());
  EXPECT_GE(points, 10) << "the phone's fire broke the first block";
  EXPECT_EQ(place.rfind("leaderboard place 1 ", 0), 0u) << place;

  for (const char* name : {"cubezap_menu", "cubezap_break_up", "cubezap_play", "cubezap_game_over",
                           "cubezap_leaderboard"}) {
    Picture picture(shot(name));
    ASSERT_TRUE(picture.ok()) << name;
    EXPECT_EQ(picture.width(), kWidth) << name;
    EXPECT_EQ(picture.height(), kHeight) << name;
  }
  // After the game-over card, the menu's card: 2/3 of its 1920x1080 layout here, its top at
  // 180 px; its first leaderboard line lies 175 to 205 px below that, its scores' column from
  // x = 626 to 747.
  Picture board(shot("cubezap_leaderboard"));
  EXPECT_GT(red_pixels(board, 620, 352, 760, 388), 20) << "the new best score is red";
  EXPECT_EQ(red_pixels(board, 620, 390, 760, 540), 0) << "the other lines are not";
  Picture menu(shot("cubezap_menu"));
  EXPECT_EQ(red_pixels(menu, 620, 352, 760, 540), 0) << "no game has ended yet";
}

}  // namespace
}  // namespace tiltaim::test
