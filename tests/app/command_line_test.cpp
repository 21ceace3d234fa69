// The command line: roles, values, and one clear line for every bad option.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tiltaim {
namespace {

TEST(CommandLine, ParsesRoleAndOptions) {
  const auto r = parse_command_line({"phone", "--headless", "--fps", "30", "--run-for=2.5",
                                     "--broadcast-address", "127.255.255.255",
                                     "--broadcast-address", "10.0.0.255", "--display", "800x600",
                                     "--orientation", "replay:r.txt", "--verbose"});
  ASSERT_TRUE(r) << r.message();
  const Options& o = r->options;
  EXPECT_EQ(o.role, BuildRole::Phone);
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.fps, 30);
  EXPECT_DOUBLE_EQ(o.run_for_s, 2.5);
  EXPECT_EQ(o.broadcast_addresses, (std::vector<std::string>{"127.255.255.255", "10.0.0.255"}));
  EXPECT_EQ(o.display_width_px, 800);
  EXPECT_EQ(o.display_height_px, 600);
  EXPECT_TRUE(o.display_override);
  EXPECT_EQ(o.orientation, "replay:r.txt");
  EXPECT_EQ(parse_command_line({"desktop", "--monitor", "2"})->options.monitor, 2);
  EXPECT_FALSE(o.window_position) << "centred unless asked";
  const auto placed = parse_command_line({"phone", "--window-position", "-1280,40"});
  ASSERT_TRUE(placed && placed->options.window_position);
  EXPECT_EQ(placed->options.window_position->x, -1280) << "a screen left of the primary one";
  EXPECT_EQ(placed->options.window_position->y, 40);
}

TEST(CommandLine, DefaultsOfTheDesktopRole) {
  const auto r = parse_command_line({"desktop"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->options.fps, 60);
  EXPECT_EQ(r->options.injector, "auto");
  EXPECT_EQ(r->options.display_width_px, 1920);
  EXPECT_EQ(r->options.display_height_px, 1080);
  EXPECT_FALSE(r->options.display_override) << "the real screen";
  EXPECT_EQ(r->options.monitor, -1) << "the stored choice";
  EXPECT_EQ(r->options.orientation, "auto");
}

TEST(CommandLine, HelpWinsAnywhere) {
  EXPECT_TRUE(parse_command_line({"--help"})->show_help);
  EXPECT_TRUE(parse_command_line({"desktop", "--fps", "10", "--help"})->show_help);
  EXPECT_NE(usage_text().find("--run-for SECONDS"), std::string::npos);
}

TEST(CommandLine, VersionStandsInForTheRole) {
  EXPECT_TRUE(parse_command_line({"--version"})->show_version);
  EXPECT_FALSE(parse_command_line({"--version"})->show_help);
  EXPECT_FALSE(parse_command_line({"desktop"})->show_version);
}

TEST(CommandLine, BadInputNamesTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string names;
  };
  const Case cases[] = {
      {{}, "missing role"},
      {{"tablet"}, "'tablet'"},
      {{"desktop", "--bogus"}, "--bogus"},
      {{"desktop", "--fps"}, "--fps"},
      {{"desktop", "--fps", "0"}, "--fps"},
      {{"desktop", "--fps", "60x"}, "--fps"},
      {{"desktop", "--run-for", "-1"}, "--run-for"},
      {{"desktop", "--run-for", "nan"}, "--run-for"},
      {{"desktop", "--port", "70000"}, "--port"},
      {{"desktop", "--display", "1920"}, "--display"},
      {{"desktop", "--display", "0x1080"}, "--display"},
      {{"desktop", "--headless=yes"}, "--headless"},
      {{"desktop", "--monitor", "-1"}, "--monitor"},
      {{"desktop", "--window-position", "40"}, "--window-position"},
      {{"desktop", "--window-position", "40,x"}, "--window-position"},
      // Broadcasts to these could never arrive anywhere: said at start, not at every announcement.
      {{"desktop", "--broadcast-address", "my-lan"},
       "bad value 'my-lan' for option --broadcast-address: not an IPv4 address; give one such as "
       "192.168.1.255"},
      {{"desktop", "--broadcast-address", "10.0.0"}, "--broadcast-address: not an IPv4 address"},
      {{"desktop", "--broadcast-address", "10.0.0.256"}, "--broadcast-address"},
      {{"desktop", "--broadcast-address", "010.0.0.255"}, "--broadcast-address"},
      {{"desktop", "--broadcast-address", "10.0.0.255 "}, "--broadcast-address"},
      {{"desktop", "--broadcast-address="}, "--broadcast-address"},
  };
  for (const auto& c : cases) {
    const auto r = parse_command_line(c.args);
    ASSERT_FALSE(r) << c.names;
    EXPECT_NE(r.message().find(c.names), std::string::npos) << r.message();
    EXPECT_EQ(r.message().find('\n'), std::string::npos) << "one line: " << r.message();
  }
}

}  // namespace
}  // namespace tiltaim
