// The program's window as a user meets it: without a display it says so in one line and runs
// headless; with SDL's offscreen driver a script takes screenshots of both roles; with
// --headless a screenshot fails the run, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/process.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

class WindowBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
  }
  int run(const std::string& role, std::vector<std::string> args, std::string& output) {
    // Ports of its own and the loopback broadcast: it neither sends beyond this machine nor
    // meets another desktop.
    const test::LanPorts ports = test::LanPorts::pick();
    std::vector<std::string> all = {role,
                                    "--prefs",
                                    (dir / (role + ".prefs")).string(),
                                    "--port",
                                    ports.game,
                                    "--discovery-port",
                                    ports.discovery,
                                    "--broadcast-address",
                                    "127.255.255.255",
                                    "--web-port",
                                    "0"};
    if (role == "desktop") all.insert(all.end(), {"--injector", "none"});
    if (role == "phone") all.insert(all.end(), {"--orientation", "emulated"});
    all.insert(all.end(), args.begin(), args.end());
    ChildProcess p(test::tiltaim_binary(), all, dir / "out.txt");
    const auto code = p.wait_exit(30s);
    output = p.output();
    return code.value_or(-1);
  }
  test::TempDir dir;
};

TEST_F(WindowBinary, WithoutADisplayItSaysSoInOneLineAndRunsHeadless) {
  std::string out;
  EXPECT_EQ(run("desktop", {"--run-for", "0.5"}, out), 0);
  EXPECT_EQ(out,
            "tiltaim: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "running headless\n");
}

TEST_F(WindowBinary, ADisplayThatCannotBeReachedIsOneLineToo) {
  struct Case {
    const char* variable;
    const char* value;
    std::string line;
  };
  const Case cases[] = {
      {"DISPLAY", ":987",
       "tiltaim: no display available (SDL: x11 not available, DISPLAY=:987); running headless\n"},
      {"WAYLAND_DISPLAY", "wayland-987",
       "tiltaim: no display available (WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its "
       "socket is, is not); running headless\n"},
      {"SDL_VIDEODRIVER", "nonesuch",
       "tiltaim: no display available (SDL: nonesuch not available); running headless\n"},
  };
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime_dir = runtime_dir ? runtime_dir : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    ::setenv(c.variable, c.value, 1);
    std::string out;
    EXPECT_EQ(run("desktop", {"--run-for", "0.5"}, out), 0);
    EXPECT_EQ(out, c.line);
    ::unsetenv(c.variable);
  }
  if (runtime_dir) ::setenv("XDG_RUNTIME_DIR", saved_runtime_dir.c_str(), 1);
}

TEST_F(WindowBinary, AScriptTakesScreenshotsOfBothRolesOnTheOffscreenDriver) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  for (const std::string role : {"desktop", "phone"}) {
    SCOPED_TRACE(role);
    const auto picture = dir / (role + ".png");
    const auto script = dir.write("s.txt", "1 screenshot " + picture.string() + "\nquit\n");
    std::string out;
    EXPECT_EQ(run(role, {"--script", script.string()}, out), 0) << out;
    ASSERT_TRUE(std::filesystem::exists(picture)) << out;
    // A PNG of the role's default window: the size sits in the header's first chunk.
    const std::string png = test::read_file(picture);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), role == "phone" ? 540u : 1280u);
    EXPECT_EQ(be32(20), role == "phone" ? 960u : 720u);
  }
}

TEST_F(WindowBinary, AScreenshotWithoutAWindowFailsTheRunSayingWhy) {
  const auto script = dir.write("s.txt", "screenshot " + (dir / "x.png").string() + "\nquit\n");
  std::string out;
  EXPECT_EQ(run("desktop", {"--headless", "--script", script.string()}, out), 1);
  EXPECT_NE(out.find("there is no window to take a picture of: run without --headless"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
}  // namespace tiltaim
