// The Windows listing of the interfaces, through GetAdaptersAddresses: each adapter's IPv4
// addresses, with the directed broadcast worked out from each address's prefix length (Windows
// reports no broadcast address of its own).
// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>
#include <ws2ipdef.h>

#include <windows.h>
// After windows.h and Winsock, which it needs.
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "core/log.h"
#include "platform/lan/ipv4_address.h"
#include "platform/lan/ipv4_interfaces.h"
#include "platform/windows/wide_text.h"

namespace tiltaim {
namespace {

// Kinds of link that carry no broadcasts: dial-up and VPN tunnels reach one peer only.
bool point_to_point(IFTYPE type) {
  return type == IF_TYPE_PPP || type == IF_TYPE_TUNNEL;
}

}  // namespace

std::vector<Ipv4Interface> ipv4_interfaces() {
  std::vector<Ipv4Interface> result;
  constexpr ULONG kFlags =
      GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // 15 KB, the size the call's documentation suggests, is enough for most hosts; a larger
  // need is told and tried once more (adapters may come meanwhile, hence a few tries).
  ULONG size = 15 * 1024;
  std::vector<BYTE> buffer;
  ULONG status = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    status = GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (status == ERROR_NO_DATA) return result;
  if (status != ERROR_SUCCESS) {
    static bool reported = false;
    if (!reported) {
      reported = true;
      log_error("cannot list the network interfaces (" + windows_error_text(status) +
                "); discovery falls back to 255.255.255.255 and the network reads as unreachable");
    }
    return result;
  }
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      Ipv4Address bytes;
      std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr,
                  bytes.size());
      Ipv4Interface entry;
      // "Ethernet", "Wi-Fi": the name a person sees in the network settings.
      entry.name = adapter->FriendlyName ? utf8_from_wide(adapter->FriendlyName) : "";
      entry.address = ipv4_to_text(bytes);
      entry.state = adapter->OperStatus == IfOperStatusUp ? LinkState::Up : LinkState::Down;
      entry.kind =
          adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK ? LinkKind::Loopback : LinkKind::Network;
      // Loopback broadcasts nowhere, as Linux's lo, which has no broadcast address.
      if (entry.kind == LinkKind::Network && !point_to_point(adapter->IfType))
        if (const auto broadcast = directed_broadcast(bytes, unicast->OnLinkPrefixLength))
          entry.broadcast = ipv4_to_text(*broadcast);
      result.push_back(std::move(entry));
    }
  }
  return result;
}

}  // namespace tiltaim
