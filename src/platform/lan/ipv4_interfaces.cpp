// The POSIX listing of the interfaces, through getifaddrs.
#include "platform/lan/ipv4_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "core/log.h"

namespace tiltaim {

namespace {

// Gives nothing for a null address or another family; getifaddrs reports both, for instance for
// interfaces without an address and for IPv6.
std::optional<std::string> ipv4_text(const sockaddr* address) {
  if (address == nullptr || address->sa_family != AF_INET) return std::nullopt;
  const auto* in = reinterpret_cast<const sockaddr_in*>(address);
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::vector<Ipv4Interface> ipv4_interfaces() {
  std::vector<Ipv4Interface> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    // Static, because discovery lists the interfaces repeatedly and would otherwise log the same
    // failure each time.
    static bool reported = false;
    if (!reported) {
      reported = true;
      log_error(std::string("cannot list the network interfaces (") + std::strerror(errno) +
                "); discovery falls back to 255.255.255.255 and the network reads as unreachable");
    }
    return result;
  }
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    const auto address = ipv4_text(it->ifa_addr);
    if (!address) continue;
    Ipv4Interface entry;
    entry.name = it->ifa_name ? it->ifa_name : "";
    entry.address = *address;
    entry.state = (it->ifa_flags & IFF_UP) ? LinkState::Up : LinkState::Down;
    entry.kind = (it->ifa_flags & IFF_LOOPBACK) ? LinkKind::Loopback : LinkKind::Network;
    // On a point-to-point link the same field can hold the peer's address instead of a broadcast,
    // so the flags are checked before it is read.
    if ((it->ifa_flags & IFF_BROADCAST) && !(it->ifa_flags & IFF_POINTOPOINT)) {
      entry.broadcast = ipv4_text(it->ifa_broadaddr);
      // An all-zero address is no place to send to, so it counts as having no broadcast.
      if (entry.broadcast == "0.0.0.0") entry.broadcast.reset();
    }
    result.push_back(std::move(entry));
  }
  // The entries hold their own copies of the texts, so the system's list can go now.
  freeifaddrs(list);
  return result;
}

}  // namespace tiltaim
