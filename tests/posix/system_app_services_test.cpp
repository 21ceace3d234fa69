// The host's application services: opening addresses safely, device name, reachability.
#include <gtest/gtest.h>

#include "core/log.h"
#include "platform/posix/system_app_services.h"
#include "support/process.h"

namespace tiltaim {
namespace {

TEST(SystemAppServices, AMissingOpenerIsALoggedErrorNotACrash) {
  LogCapture log;
  // The empty first argument leaves out the reachability callback, which opening an address does
  // not need.
  SystemAppServices app({}, "no-such-opener-tiltaim");
  app.open_url("https://www.tiltaim.example/");
  EXPECT_EQ(log.count_containing(LogLevel::Error, "no-such-opener-tiltaim could not be started"),
            1);
}

TEST(SystemAppServices, OnlyWebAddressesReachTheOpener) {
  test::TempDir dir;
  const auto marker = dir / "opened.txt";
  const auto opener =
      dir.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + marker.string() + "\n");
  // The script is started as a program itself, so it needs the execute bit.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  LogCapture log;
  SystemAppServices app({}, opener.string());
  // The two refused addresses go first: one has no scheme, the other is a file address. Each logs
  // one error, which makes the count of 2, and neither may add a line to the marker.
  app.open_url("--help");
  app.open_url("file:///etc/passwd");
  app.open_url("https://www.tiltaim.example/a b;rm -rf x");
  EXPECT_EQ(log.count_containing(LogLevel::Error, "only http and https addresses are opened"), 2);
  // The opener runs apart from this test, so the marker may not exist yet when open_url returns;
  // reading it without this wait would be a race.
  ASSERT_TRUE(test::wait_for_file_text(marker, "example", std::chrono::seconds(5)));
  EXPECT_EQ(test::read_file(marker), "https://www.tiltaim.example/a b;rm -rf x\n")
      << "the address is one argument, never read by a shell";
}

TEST(SystemAppServices, DeviceNameAndReachability) {
  SystemAppServices unreachable;
  EXPECT_FALSE(unreachable.device_name().empty());
  // Without a callback the answer is false; with one, as below, it is what the callback returns.
  EXPECT_FALSE(unreachable.local_network_reachable());
  SystemAppServices reachable([] { return true; });
  EXPECT_TRUE(reachable.local_network_reachable());
}

}  // namespace
}  // namespace tiltaim
