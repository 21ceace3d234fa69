// Discovery between hosts of a namespace LAN (see network_lab.h): three hosts on one bridge,
// the desktops using the default settings, so the default broadcast addresses, the default port
// and the sender's own address are what is tested. Nothing leaves the namespaces.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "discovery/network_lab.h"
#include "support/process.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;

class NamespaceLan : public testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    lab_ = test::NetworkLab::create(3, why_not);
    if (!lab_) GTEST_SKIP() << "namespace LAN not available: " << why_not;
  }

  std::unique_ptr<test::ChildProcess> run_in(int host, const std::vector<std::string>& args) {
    const auto output =
        scratch_.path() / ("host" + std::to_string(host) + "-" + std::to_string(runs_++) + ".log");
    return std::make_unique<test::ChildProcess>(
        lab_->ip_program(), lab_->exec_args(host, TILTAIM_DISCOVERY_PROBE, args), output);
  }

  test::TempDir scratch_;
  std::unique_ptr<test::NetworkLab> lab_;
  int runs_ = 0;
};

TEST_F(NamespaceLan, PhoneHearsTwoDesktopsByTheirOwnAddressesInFirstHeardOrder) {
  // Desktop A sits on a LAN with a router (a default route, as at home); desktop B on one
  // without, where the limited broadcast 255.255.255.255 has no route and only the directed
  // broadcast goes out. Both must be heard, and neither may warn.
  ASSERT_TRUE(lab_->ip({"-n", lab_->host(2), "route", "add", "default", "via", "10.123.0.254"}))
      << lab_->log();
  auto phone = run_in(1, {"listen", "2", "10"});
  ASSERT_TRUE(phone->wait_for_output("listening", 5s)) << phone->output();
  auto first = run_in(2, {"desktop", "Desk A"});
  // The second desktop starts only once the first is heard, so the order is known.
  ASSERT_TRUE(phone->wait_for_output("heard " + lab_->address(2) + " Desk A", 5s))
      << phone->output() << lab_->log();
  auto second = run_in(3, {"desktop", "Desk B"});
  ASSERT_EQ(phone->wait_exit(10s), 0) << phone->output() << "\n" << second->output();

  const std::string out = phone->output();
  const auto a = out.find("heard 10.123.0.2 Desk A");
  const auto b = out.find("heard 10.123.0.3 Desk B");
  ASSERT_NE(a, std::string::npos) << out;
  ASSERT_NE(b, std::string::npos) << out;
  EXPECT_LT(a, b) << out;
  EXPECT_EQ(test::count_of(out, "heard "), 2) << "each desktop once, however often it announced";
  EXPECT_EQ(test::count_of(first->output(), "cannot announce"), 0) << first->output();
  EXPECT_EQ(test::count_of(second->output(), "cannot announce to 255.255.255.255"), 1)
      << second->output();
  EXPECT_EQ(test::count_of(first->output() + second->output(), "warning"), 0);
}

TEST_F(NamespaceLan, ReachabilityAndBroadcastAddressesComeFromTheHostsInterfaces) {
  auto on_lan = run_in(1, {"interfaces"});
  ASSERT_EQ(on_lan->wait_exit(10s), 0) << on_lan->output();
  EXPECT_EQ(on_lan->output(), "reachable yes\nbroadcast 255.255.255.255\nbroadcast " +
                                  lab_->broadcast_address() + "\n");

  // The same host with its network link down: only loopback is left.
  ASSERT_TRUE(lab_->ip({"-n", lab_->host(1), "link", "set", "eth0", "down"})) << lab_->log();
  auto off_lan = run_in(1, {"interfaces"});
  ASSERT_EQ(off_lan->wait_exit(10s), 0) << off_lan->output();
  EXPECT_EQ(off_lan->output(), "reachable no\nbroadcast 255.255.255.255\n");
}

}  // namespace
}  // namespace tiltaim
