#pragma once
// The host's IPv4 interfaces as the system reports them (getifaddrs on POSIX,
// GetAdaptersAddresses on Windows), and the two answers discovery needs from them: where to
// broadcast by default, and whether the host is on a local-area network at all.
// Supports: Linux and other POSIX systems with getifaddrs; Windows. Does not support: IPv6
// (discovery and the game link are IPv4 only); telling Wi-Fi or wired apart from a mobile carrier's
// network (every up, non-loopback interface with an IPv4 address counts as local).

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tiltaim {

enum class LinkState { Up, Down };
enum class LinkKind { Loopback, Network };

struct Ipv4Interface {
  std::string name;     // "eth0"; on Windows the adapter's name in the settings, "Wi-Fi"
  std::string address;  // dotted IPv4, "192.168.1.20"
  // The directed broadcast address ("192.168.1.255"); absent on point-to-point links and on
  // interfaces that cannot broadcast.
  std::optional<std::string> broadcast;
  LinkState state = LinkState::Down;
  LinkKind kind = LinkKind::Network;
};

// One entry per IPv4 address (an interface with two addresses appears twice). Empty when the
// system cannot list interfaces; that is logged once per process.
std::vector<Ipv4Interface> ipv4_interfaces();

// 255.255.255.255 followed by each up, non-loopback interface's directed broadcast, without
// repeats, in the system's order.
std::vector<std::string> default_broadcast_addresses(std::span<const Ipv4Interface> interfaces);

// True when an interface that is up, not loopback, has an IPv4 address.
bool local_network_reachable(std::span<const Ipv4Interface> interfaces);

// The same answer for this host now; what the app-services backend reports.
bool local_network_reachable();

// The addresses of the interfaces that count as a local network above, without repeats, in the
// system's order: where a phone on the same network reaches this host.
std::vector<std::string> local_network_addresses(std::span<const Ipv4Interface> interfaces);

}  // namespace tiltaim
