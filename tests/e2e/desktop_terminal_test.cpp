// What `tiltaim desktop` prints without --verbose while a phone connects, aims and leaves: the
// start line with the port, then one line for each of these, and nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "e2e/pointer_road_fixture.h"

namespace tiltaim::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(PointerRoad, ADesktopRunSaysWhereToConnectAndEachPhoneThatComesAimsAndLeaves) {
  const auto trust = trust_the_phone();
  // Started again on new ports when another program takes the game port first.
  std::unique_ptr<ChildProcess> desktop;
  std::string start_line;
  for (int attempt = 0; attempt < 3 && !desktop; ++attempt) {
    ports_ = LanPorts::pick();
    auto args = instance_args("desktop", dir_ / "desktop.log", dir_ / "desktop.prefs", ports_);
    std::erase(args, std::string("--verbose"));  // what a user sees without asking for more
    args.insert(args.end(), {"--injector", "log:" + (dir_ / "moves.txt").string()});
    args.insert(args.end(), trust.begin(), trust.end());
    auto started = std::make_unique<ChildProcess>(tiltaim_binary(), args, dir_ / "desktop.out");
    start_line = "port " + ports_.game + " (UDP)";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string out = started->output();
      if (out.find(start_line) != std::string::npos) {
        desktop = std::move(started);
        break;
      }
      if (out.find("cannot start the server on UDP port " + ports_.game) != std::string::npos)
        break;
      ASSERT_FALSE(started->wait_exit(10ms)) << out;
    }
  }
  ASSERT_TRUE(desktop) << "the desktop never said it was ready:\n"
                       << read_file(dir_ / "desktop.out");
  game_port_ = ports_.game;

  const int code = run_phone(
      "0 0 0 0\n",
      [&] { seen_all_ = seen_all_ || desktop->output().find("is aiming") != std::string::npos; },
      "wait 10 scene Game\n"
      "0.5 call GyroToMouseConvertor.DoCalibrate\n"
      "20 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  ASSERT_TRUE(desktop->wait_for_output("left; no phone connected", 10s)) << desktop->output();

  const std::vector<std::string> lines = lines_of(desktop->output());
  ASSERT_EQ(lines.size(), 4u) << desktop->output();
  EXPECT_EQ(lines[0].rfind("Desktop \"", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(start_line), std::string::npos) << lines[0];
  // The phone is named as it names itself: this machine's host name.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string phone = host;
  EXPECT_EQ(lines[1], phone + " connected and drives the pointer");
  EXPECT_EQ(lines[2], phone + " is aiming: the pointer follows it");
  EXPECT_EQ(lines[3], phone + " left; no phone connected");
  EXPECT_EQ(read_file(dir_ / "desktop.log"), desktop->output()) << "the log file has them too";
}

}  // namespace
}  // namespace tiltaim::test
