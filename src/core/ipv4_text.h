#pragma once
// Dotted IPv4 text ("192.168.1.255"), read strictly: four decimal numbers of 0 to 255 without
// leading zeros, separated by dots, and nothing else (no "10.1", no octal, no host names). The
// command line checks addresses with it, and the LAN backend reads them with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tiltaim {

// The four bytes in the order written, or nullopt.
std::optional<std::array<std::uint8_t, 4>> parse_dotted_ipv4(std::string_view text);

}  // namespace tiltaim
