#include "platform/lan/ipv4_address.h"

#include <algorithm>

#include "core/ipv4_text.h"

namespace tiltaim {

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
  return parse_dotted_ipv4(text);
}

std::string ipv4_to_text(const Ipv4Address& address) {
  std::string text;
  for (const std::uint8_t byte : address) {
    if (!text.empty()) text += '.';
    text += std::to_string(byte);
  }
  return text;
}

std::optional<Ipv4Address> directed_broadcast(const Ipv4Address& address, int prefix_length) {
  if (prefix_length < 0 || prefix_length > 30) return std::nullopt;
  Ipv4Address broadcast = address;
  for (int i = 0; i < 4; ++i) {
    // The bits of this byte that lie past the prefix: all eight, some or none.
    const int host_bits = std::min(8, std::max(0, 8 * (i + 1) - prefix_length));
    broadcast[i] |= static_cast<std::uint8_t>((1u << host_bits) - 1u);
  }
  return broadcast;
}

}  // namespace tiltaim
