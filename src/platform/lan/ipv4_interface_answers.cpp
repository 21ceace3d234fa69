// What discovery and the app services conclude from the interface listing, on every system.
#include "platform/lan/ipv4_interfaces.h"

#include <algorithm>

namespace tiltaim {

// The limited broadcast is put in first, so even an empty listing gives one address to send to.
std::vector<std::string> default_broadcast_addresses(std::span<const Ipv4Interface> interfaces) {
  std::vector<std::string> result{"255.255.255.255"};
  for (const auto& i : interfaces) {
    if (i.state != LinkState::Up || i.kind == LinkKind::Loopback || !i.broadcast) continue;
    // Two addresses on one subnet share a directed broadcast; without this search each
    // announcement would go there twice.
    if (std::find(result.begin(), result.end(), *i.broadcast) == result.end()) {
      result.push_back(*i.broadcast);
    }
  }
  return result;
}

namespace {

// The one rule for what counts as a local network, shared by the reachability answer and the
// address list so that they cannot disagree.
bool on_local_network(const Ipv4Interface& i) {
  return i.state == LinkState::Up && i.kind == LinkKind::Network && !i.address.empty();
}

}  // namespace

bool local_network_reachable(std::span<const Ipv4Interface> interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(), on_local_network);
}

std::vector<std::string> local_network_addresses(std::span<const Ipv4Interface> interfaces) {
  std::vector<std::string> result;
  for (const auto& i : interfaces)
    if (on_local_network(i) && std::find(result.begin(), result.end(), i.address) == result.end())
      result.push_back(i.address);
  return result;
}

// Lists the interfaces anew on each call, so the answer follows network changes.
bool local_network_reachable() {
  return local_network_reachable(ipv4_interfaces());
}

}  // namespace tiltaim
