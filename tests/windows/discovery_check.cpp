// Runs under Wine (or on Windows): discovery on Winsock. The adapters' listing shows loopback as
// such, directed broadcasts follow from prefix lengths, and a desktop's announcement sent to
// 127.0.0.1 is heard by a listener whose socket the frame loop's wait (MessageWait) sleeps on.
// Exit code 0 when every check holds; each failure is printed.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "check_support.h"
#include "core/monotonic_clock.h"
#include "platform/lan/ipv4_interfaces.h"
#include "platform/lan/lan_discovery.h"
#include "platform/windows/message_wait.h"

using namespace tiltaim;
using checks::check;

namespace {

void broadcasts_follow_prefix_lengths() {
  struct Case {
    const char* address;
    int prefix_length;
    const char* broadcast;  // "" for none
  };
  const Case cases[] = {{"192.168.1.20", 24, "192.168.1.255"},
                        {"10.0.5.7", 16, "10.0.255.255"},
                        {"172.16.33.4", 20, "172.16.47.255"},
                        {"10.1.2.3", 8, "10.255.255.255"},
                        {"192.168.1.9", 30, "192.168.1.11"},
                        {"192.168.1.8", 31, ""},
                        {"192.168.1.8", 32, ""}};
  for (const Case& c : cases) {
    // The parsed address is dereferenced without a test, so a new row needs a valid dotted
    // address.
    const auto broadcast = directed_broadcast(*parse_ipv4(c.address), c.prefix_length);
    // No broadcast becomes empty text, which lets one comparison with the table cover both
    // outcomes.
    check((broadcast ? ipv4_to_text(*broadcast) : std::string()) == c.broadcast,
          std::string(c.address) + "/" + std::to_string(c.prefix_length) + " broadcasts to " +
              (*c.broadcast ? c.broadcast : "nothing"));
  }
}

void the_listing_shows_loopback() {
  const auto interfaces = ipv4_interfaces();
  std::string listed;
  for (const Ipv4Interface& i : interfaces)
    listed += " [" + i.name + " " + i.address + (i.broadcast ? " bcast " + *i.broadcast : "") +
              (i.state == LinkState::Up ? " up" : " down") +
              (i.kind == LinkKind::Loopback ? " loopback]" : "]");
  const auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                               [](const Ipv4Interface& i) { return i.address == "127.0.0.1"; });
  check(lo != interfaces.end() && lo->kind == LinkKind::Loopback && !lo->broadcast,
        "the adapters list 127.0.0.1 as loopback, without a broadcast:" + listed);
  const auto defaults = default_broadcast_addresses(interfaces);
  check(!defaults.empty() && defaults.front() == "255.255.255.255",
        "the default broadcasts start with 255.255.255.255");
}

// The listener as the frame loop's wait sees it: its socket, and a poll on every wake.
class ListenerSource final : public WaitSource {
 public:
  explicit ListenerSource(LanDiscovery& discovery) : discovery_(discovery) {}
  int wait_descriptor() const override { return discovery_.wait_descriptor(); }
  int dispatch() override {
    // The wait wants to know how much was handled, so this returns how far the received counter
    // moved during one poll; a wake that brings no datagram gives 0.
    const auto before = discovery_.counters().datagrams_received;
    discovery_.poll();
    return static_cast<int>(discovery_.counters().datagrams_received - before);
  }

 private:
  LanDiscovery& discovery_;
};

void an_announcement_is_heard_on_loopback() {
  LanDiscoveryConfig listening;
  listening.port = 0;  // a free port, which the desktop is then told
  LanDiscovery phone(listening);
  check(phone.initialise() && phone.start_as_listener(), "a listener starts");
  check(phone.wait_descriptor() != -1, "the listener's socket is there for the wait");

  LanDiscoveryConfig announcing;
  // Taken after the listener has started: its configuration still says 0, while local_port() gives
  // the port really in use.
  announcing.port = phone.local_port();
  announcing.broadcast_addresses = {"127.0.0.1"};
  LanDiscovery desktop(announcing);
  desktop.set_key(7);
  phone.set_key(7);
  const std::string name = "Study";
  desktop.set_data({name.begin(), name.end()});
  check(desktop.initialise() && desktop.start_as_broadcaster(), "a broadcaster starts");

  MessageWait wait;
  ListenerSource source(phone);
  wait.add(source);
  desktop.poll();  // the first announcement goes out at once
  check(desktop.counters().announcements_sent == 1 && desktop.counters().send_failures == 0,
        "the announcement is sent");
  // A bound for a stuck run, not a timing: loopback delivers at once.
  const double give_up = monotonic_now_s() + 20.0;
  while (phone.table()->empty() && monotonic_now_s() < give_up) wait.wait(5.0);
  // If the loop above gave up, the table is still empty and the null test turns that into a failed
  // check.
  const auto* heard = phone.table()->find("127.0.0.1");
  check(heard != nullptr && std::string(heard->data.begin(), heard->data.end()) == name,
        "the listener, woken by its socket, hears the desktop at 127.0.0.1 with its data");
  // Twenty seconds in waits of up to 5 s come to about four rounds when nothing arrives, so 50
  // leaves room for stray wakes but not for a loop that spins.
  check(wait.wakes() < 50, "the listener slept in the wait until the datagram came");
}

void a_port_held_exclusively_is_reported() {
  // The holder below is a plain Winsock socket of this check's own, so Winsock is started here;
  // startups are counted, and WSACleanup() at the end gives this one back.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET holder = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const BOOL on = TRUE;
  // This has to be set before bind(). It keeps other sockets off the port even when they ask to
  // share it with SO_REUSEADDR.
  setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  // The zeroed port asks bind() for a free one; getsockname() then writes the chosen port back
  // into the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  LanDiscoveryConfig config;
  // sin_port is in network byte order, the configuration in host order.
  config.port = ntohs(address.sin_port);
  LanDiscovery phone(config);
  check(bool(phone.initialise()), "a listener initialises");
  const VoidResult started = phone.start_as_listener();
  if (!started) std::printf("  %s\n", started.error().message.c_str());
  // Part of the message's wording is checked, so rewording that error means changing this text as
  // well.
  check(!started &&
            started.error().message.find("choose another discovery port") != std::string::npos,
        "a port another program holds is refused, saying what to do");
  ::closesocket(holder);
  WSACleanup();
}

}  // namespace

int main() {
  broadcasts_follow_prefix_lengths();
  the_listing_shows_loopback();
  an_announcement_is_heard_on_loopback();
  a_port_held_exclusively_is_reported();
  return checks::result();
}
