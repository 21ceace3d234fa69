/*
 * Checks how a list of IPv4 interfaces turns into a reachability answer, broadcast targets and
 * host addresses, and how long ReachabilityCache keeps such an answer. Most of it runs on made-up
 * interfaces passed in as plain values, so the results do not depend on the machine; one test
 * reads the real interfaces and relies only on loopback. The cache test replaces both the probe
 * and the clock with lambdas over local variables.
 */
#include "platform/lan/ipv4_interfaces.h"

#include "platform/lan/reachability_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tiltaim {
namespace {

using Strings = std::vector<std::string>;

const Ipv4Interface kLoopback{"lo", "127.0.0.1", std::nullopt, LinkState::Up, LinkKind::Loopback};
const Ipv4Interface kWifi{"wlan0", "192.168.1.20", "192.168.1.255", LinkState::Up,
                          LinkKind::Network};
const Ipv4Interface kWired{"eth0", "10.0.5.7", "10.0.255.255", LinkState::Up, LinkKind::Network};
// Shares its name and broadcast address with kWired but not its own address, so it adds an address
// and no second broadcast target.
const Ipv4Interface kSecondAddressOnWired{"eth0", "10.0.9.1", "10.0.255.255", LinkState::Up,
                                          LinkKind::Network};
// Has a full set of addresses, so only the link state can keep it out of the results.
const Ipv4Interface kDownWired{"eth1", "172.16.0.2", "172.16.0.255", LinkState::Down,
                               LinkKind::Network};
// Has no broadcast address, yet counts as a network: reachability must not be judged by the
// presence of one.
const Ipv4Interface kTunnel{"tun0", "10.8.0.2", std::nullopt, LinkState::Up, LinkKind::Network};

struct Host {
  const char* what;
  std::vector<Ipv4Interface> interfaces;
  bool reachable;
  // Order matters in the comparison: the general broadcast address comes first, even with no
  // usable interface, then the subnet ones in interface order without repeats.
  Strings broadcasts;
  Strings addresses;  // where a phone reaches this host
};

TEST(Ipv4Interfaces, ReachabilityBroadcastsAndAddressesFollowTheInterfaces) {
  const std::vector<Host> hosts = {
      {"nothing at all", {}, false, {"255.255.255.255"}, {}},
      {"loopback only", {kLoopback}, false, {"255.255.255.255"}, {}},
      {"wired interface down", {kLoopback, kDownWired}, false, {"255.255.255.255"}, {}},
      {"Wi-Fi", {kLoopback, kWifi}, true, {"255.255.255.255", "192.168.1.255"}, {"192.168.1.20"}},
      {"two networks in system order",
       {kWired, kLoopback, kWifi},
       true,
       {"255.255.255.255", "10.0.255.255", "192.168.1.255"},
       {"10.0.5.7", "192.168.1.20"}},
      {"two addresses on one subnet broadcast once",
       {kWired, kSecondAddressOnWired, kWired},
       true,
       {"255.255.255.255", "10.0.255.255"},
       {"10.0.5.7", "10.0.9.1"}},
      {"point-to-point tunnel: reachable, nothing to broadcast to",
       {kLoopback, kTunnel},
       true,
       {"255.255.255.255"},
       {"10.8.0.2"}},
  };
  for (const auto& h : hosts) {
    EXPECT_EQ(local_network_reachable(h.interfaces), h.reachable) << h.what;
    EXPECT_EQ(default_broadcast_addresses(h.interfaces), h.broadcasts) << h.what;
    EXPECT_EQ(local_network_addresses(h.interfaces), h.addresses) << h.what;
  }
}

TEST(Ipv4Interfaces, ThisHostListsItsLoopbackAddress) {
  // Every Linux host (and network namespace with lo up) has 127.0.0.1; the listing must show it
  // as loopback, so it never counts as a local network.
  const auto interfaces = ipv4_interfaces();
  const auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                               [](const Ipv4Interface& i) { return i.address == "127.0.0.1"; });
  // Stops here if nothing was found, because the next line dereferences the iterator.
  ASSERT_NE(lo, interfaces.end());
  EXPECT_EQ(lo->kind, LinkKind::Loopback);
}

TEST(ReachabilityCache, AsksAgainOnlyOnceTheIntervalHasPassed) {
  double now_s = 50.0;
  int asked = 0;
  bool network_up = true;
  ReachabilityCache cache({.refresh_interval_s = 1.0,
                           .probe =
                               [&] {
                                 // Counts real probes, which tells a cached answer from a fresh
                                 // one that happens to be equal.
                                 ++asked;
                                 return network_up;
                               },
                           .clock_s = [&] { return now_s; }});
  struct Step {
    double at_s;
    bool network_up;
    bool answer;
    // Probes made since the start of the test, not in this step.
    int asked_total;
  };
  // The interval runs from the last probe. The one at 51.0 finds the network gone, and that answer
  // also holds at 51.5, when the network is already back; 53.0 is two seconds on, so it asks
  // again.
  const std::vector<Step> steps = {
      {50.0, true, true, 1},    // first question asks
      {50.9, false, true, 1},   // the network went, the cached answer still stands
      {51.0, false, false, 2},  // a full interval later it is asked again
      {51.5, true, false, 2},  {53.0, true, true, 3},
  };
  for (const auto& s : steps) {
    // Time and network state must be set before reachable() is called, as the lambdas read them
    // during that call.
    now_s = s.at_s;
    network_up = s.network_up;
    EXPECT_EQ(cache.reachable(), s.answer) << "at " << s.at_s << " s";
    EXPECT_EQ(asked, s.asked_total) << "at " << s.at_s << " s";
  }
}

}  // namespace
}  // namespace tiltaim
