// A desktop or a phone reduced to its discovery, for the namespace tests: run inside a host of a
// NetworkLab with `ip netns exec`. Uses the default discovery settings (port, interval and
// broadcast addresses) unless told otherwise, so it also shows what a real run sends.
//
//   discovery_probe desktop NAME       announce NAME until killed (gives up after 60 s)
//   discovery_probe listen COUNT SECS  print "heard ADDRESS NAME" per new sender, then "done"
//                                      once COUNT are heard (exit 0), or exit 1 after SECS
//   discovery_probe interfaces         print "reachable yes|no" and "broadcast ADDRESS" lines
//
// NOTE: never run it in the machine's own namespace: a desktop broadcasts to every interface.

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/utf16.h"
#include "platform/lan/ipv4_interfaces.h"
#include "platform/lan/lan_discovery.h"

namespace {

constexpr std::int32_t kProbeKey = 0x7A11A1;

using Clock = std::chrono::steady_clock;

tiltaim::VoidResult start(tiltaim::LanDiscovery& discovery, tiltaim::DiscoveryMode mode) {
  if (tiltaim::VoidResult ready = discovery.initialise(); !ready) return ready;
  return mode == tiltaim::DiscoveryMode::Broadcaster ? discovery.start_as_broadcaster()
                                                     : discovery.start_as_listener();
}

int run_desktop(const std::string& name) {
  tiltaim::LanDiscovery discovery;
  discovery.set_key(kProbeKey);
  discovery.set_data(tiltaim::encode_utf16le(name));
  if (const tiltaim::VoidResult started = start(discovery, tiltaim::DiscoveryMode::Broadcaster);
      !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return 2;
  }
  std::printf("announcing\n");
  std::fflush(stdout);
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    discovery.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

int run_listener(int count, int seconds) {
  tiltaim::LanDiscovery discovery;
  discovery.set_key(kProbeKey);
  if (const tiltaim::VoidResult started = start(discovery, tiltaim::DiscoveryMode::Listener);
      !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return 2;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  const auto start = Clock::now();
  std::size_t printed = 0;
  while (Clock::now() < start + std::chrono::seconds(seconds)) {
    discovery.poll();
    const auto& entries = discovery.table()->entries();
    for (; printed < entries.size(); ++printed) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      std::printf("heard %s %s after %lld ms\n", entries[printed].address.c_str(),
                  tiltaim::decode_utf16le(entries[printed].data).c_str(),
                  static_cast<long long>(ms));
    }
    std::fflush(stdout);
    if (static_cast<int>(entries.size()) >= count) {
      std::printf("done\n");
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("timed out\n");
  return 1;
}

int run_interfaces() {
  const auto interfaces = tiltaim::ipv4_interfaces();
  std::printf("reachable %s\n", tiltaim::local_network_reachable(interfaces) ? "yes" : "no");
  for (const auto& address : tiltaim::default_broadcast_addresses(interfaces)) {
    std::printf("broadcast %s\n", address.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Dies with the test that started it, so a killed test run leaves no announcer behind.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) return 70;
  tiltaim::set_log_verbose(true);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "desktop" && argc == 3) return run_desktop(argv[2]);
  if (mode == "listen" && argc == 4) return run_listener(std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "interfaces" && argc == 2) return run_interfaces();
  std::fprintf(stderr, "usage: discovery_probe desktop NAME | listen COUNT SECS | interfaces\n");
  return 64;
}
