// The program as a user starts it: boot into the lobby, --help, bad options and bad scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

class Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }
  // Runs the program; a role that was given no ports of its own gets a fresh pair and the
  // loopback broadcast, so it neither sends beyond this machine nor meets another desktop.
  int run(std::vector<std::string> args, std::string* output = nullptr) {
    const test::LanPorts ports = test::LanPorts::pick();
    if (!args.empty() && (args[0] == "desktop" || args[0] == "phone") &&
        std::find(args.begin(), args.end(), "--port") == args.end())
      args.insert(args.end(), {"--port", ports.game, "--discovery-port", ports.discovery,
                               "--broadcast-address", "127.255.255.255"});
    // No page for browsers, whose fixed default port concurrent tests would share.
    if (!args.empty() && args[0] == "desktop" &&
        std::find(args.begin(), args.end(), "--web-port") == args.end())
      args.insert(args.end(), {"--web-port", "0"});
    ChildProcess p(test::tiltaim_binary(), args, dir / "out.txt");
    const auto code = p.wait_exit(20s);
    if (output) *output = p.output();
    return code.value_or(-1);
  }
  test::TempDir dir;
};

TEST_F(Binary, DesktopBootsIntoTheLobbyAndExitsAfterRunFor) {
  std::string out;
  const auto log = dir / "log.txt";
  EXPECT_EQ(run({"desktop", "--headless", "--run-for", "1", "--verbose", "--prefs",
                 (dir / "p.prefs").string(), "--log-file", log.string()},
                &out),
            0);
  EXPECT_NE(out.find("scene loaded: Lobby"), std::string::npos) << out;
  // The log file is checked apart from the output, since the same message has to reach both.
  EXPECT_NE(test::read_file(log).find("scene loaded: Lobby"), std::string::npos);
}

TEST_F(Binary, HelpListsTheOptions) {
  std::string out;
  EXPECT_EQ(run({"--help"}, &out), 0);
  for (const char* option :
       {"--headless", "--prefs", "--fps", "--run-for", "--log-file", "--verbose", "--script"})
    EXPECT_NE(out.find(option), std::string::npos) << option;
}

TEST_F(Binary, BadOptionsAndScriptsExitWithCodeTwoNamingTheCulprit) {
  std::string out;
  EXPECT_EQ(run({"desktop", "--frobnicate"}, &out), 2);
  EXPECT_NE(out.find("--frobnicate"), std::string::npos) << out;
  EXPECT_EQ(run({"phone", "--fps", "-3"}, &out), 2);
  EXPECT_NE(out.find("--fps"), std::string::npos) << out;
  const auto script = dir.write("s.txt", "0.1 quit\n0.2 dance\n");
  EXPECT_EQ(run({"desktop", "--headless", "--script", script.string(), "--prefs",
                 (dir / "p.prefs").string()},
                &out),
            2);
  EXPECT_NE(out.find("s.txt:2"), std::string::npos) << out;
  // A folder given by mistake: said at start, instead of a program that never quits.
  const auto folder = dir / "scripts";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(run({"desktop", "--headless", "--script", folder.string(), "--prefs",
                 (dir / "p.prefs").string()},
                &out),
            2);
  EXPECT_NE(out.find("tiltaim: bad script: " + folder.string() + ": is a directory"),
            std::string::npos)
      << out;
}

TEST_F(Binary, APreferencePathThatIsNotAFileOrABadBroadcastAddressExitsWithCodeTwo) {
  std::string out;
  const auto folder = dir / "config";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(run({"desktop", "--headless", "--prefs", folder.string()}, &out), 2);
  EXPECT_NE(out.find("tiltaim: cannot use " + folder.string() +
                     " as the preferences file (it is a folder, not a file)"),
            std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "not renamed";
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run({"phone", "--headless", "--prefs", fifo.string()}, &out), 2);
  EXPECT_NE(out.find("(it is a named pipe (FIFO), not a regular file)"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);

  EXPECT_EQ(run({"desktop", "--headless", "--broadcast-address", "192.168.1", "--prefs",
                 (dir / "p.prefs").string()},
                &out),
            2);
  EXPECT_NE(out.find("bad value '192.168.1' for option --broadcast-address: not an IPv4 address"),
            std::string::npos)
      << out;
}

// A trust file, key file or preference file that is not a regular file (nor a link to one)
// ends the program at once with code 2, saying what it is, and is left as it was.
TEST_F(Binary, ALocalFileThatIsNotARegularFileExitsWithCodeTwo) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "phones");
  fs::create_symlink("unmounted/k.key", dir / "k.key");
  fs::create_symlink("unmounted/l.prefs", dir / "l.prefs");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--prefs", (dir / "p.prefs").string(), "--trust-file", (dir / "phones").string()},
       "tiltaim: cannot read --trust-file " + (dir / "phones").string() + ": it is a folder"},
      {{"--prefs", (dir / "k.prefs").string()},
       "tiltaim: cannot read this device's identity key " + (dir / "k.key").string() +
           ": it is a symbolic link that leads to " + (dir / "unmounted/k.key").string() +
           ", which does not exist"},
      {{"--prefs", (dir / "l.prefs").string()},
       "tiltaim: cannot use " + (dir / "l.prefs").string() +
           " as the preferences file (it is a symbolic link that leads to " +
           (dir / "unmounted/l.prefs").string() + ", which does not exist)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"desktop", "--headless", "--list-trusted"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out;
    EXPECT_EQ(run(args, &out), 2) << c.says;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "k.key")) << "not replaced by a new identity";
  EXPECT_TRUE(fs::is_symlink(dir / "l.prefs"));
  EXPECT_FALSE(fs::exists(dir / "unmounted")) << "nothing made where the links lead";
}

TEST_F(Binary, ADesktopWhoseGamePortIsTakenSaysSoAtEveryAttempt) {
  const test::HeldUdpPort taken;  // another program on the game port
  test::LanPorts ports = test::LanPorts::pick();
  ports.game = std::to_string(taken.port());
  const std::string line = "error: cannot start the server on UDP port " + ports.game +
                           ": another program holds the port, or it is not allowed; close that "
                           "program or choose another port (--port N)";
  // The first periodic check comes about 1 s after start, the next 3 s later.
  const auto script = dir.write("s.txt",
                                "wait 8 log cannot start the server\n"
                                "wait 8 log cannot start the server\n"
                                "quit\n");
  auto args = test::instance_args("desktop", dir / "log.txt", dir / "p.prefs", ports);
  std::erase(args, std::string("--verbose"));  // what a user sees without asking for more
  for (const std::string extra : {"--injector", "none", "--script"}) args.push_back(extra);
  args.push_back(script.string());
  std::string out;
  EXPECT_EQ(run(args, &out), 0) << out;
  EXPECT_EQ(test::count_of(out, line), 2) << out;
}

TEST_F(Binary, AScriptWaitThatRunsOutEndsTheProcessWithCodeOne) {
  const auto script = dir.write("s.txt", "wait 0.3 scene Game\nquit\n");
  std::string out;
  EXPECT_EQ(run({"desktop", "--headless", "--injector", "none", "--script", script.string(),
                 "--prefs", (dir / "p.prefs").string()},
                &out),
            1);
  EXPECT_NE(out.find("error: script line 1 (wait 0.3 scene Game): waited 0.3 s for scene "
                     "\"Game\"; the active scene is \"Lobby\""),
            std::string::npos)
      << out;
}

TEST_F(Binary, PhoneStartsWithTheDefaultOrientationOnAMachineWithoutSensors) {
  if (std::filesystem::exists("/sys/bus/iio/devices/iio:device0"))
    GTEST_SKIP() << "this machine has an IIO sensor, so the phone would use it";
  std::string out;
  EXPECT_EQ(
      run({"phone", "--headless", "--run-for", "0.5", "--prefs", (dir / "p.prefs").string()}, &out),
      0)
      << out;
  EXPECT_NE(out.find("the orientation follows the arrow keys (emulated)"), std::string::npos)
      << out;
}

// No --run-for is given, so the quit action at 0.2 s is what has to end the process; otherwise the
// wait runs out and run returns -1.
TEST_F(Binary, ScriptQuitEndsTheProcess) {
  const auto script = dir.write("s.txt", "0.2 quit\n");
  EXPECT_EQ(run({"phone", "--headless", "--orientation", "none", "--script", script.string(),
                 "--prefs", (dir / "p.prefs").string()}),
            0);
}

}  // namespace
}  // namespace tiltaim
