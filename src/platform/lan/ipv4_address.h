#pragma once
// An IPv4 address as the LAN backend handles it: four bytes in the order written (network
// order), without the system's socket types, so that this header builds on every system.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tiltaim {

using Ipv4Address = std::array<std::uint8_t, 4>;

// Dotted IPv4 text to an address; nullopt for anything else, host names included.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);
std::string ipv4_to_text(const Ipv4Address& address);

// The directed broadcast of `address` on its subnet of `prefix_length` bits (192.168.1.20 with
// 24 bits: 192.168.1.255). Nullopt for 31 and 32 bits, which have no broadcast address (a
// point-to-point pair, a single host), and for lengths outside 0 to 32.
std::optional<Ipv4Address> directed_broadcast(const Ipv4Address& address, int prefix_length);

}  // namespace tiltaim
