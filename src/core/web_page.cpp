/*
 * Joins an IPv4 address and port into an HTTPS root address.
 */
#include "core/web_page.h"

namespace tiltaim {

std::string web_page_address(const std::string& ipv4_address, std::uint16_t port) {
  return "https://" + ipv4_address + ":" + std::to_string(port) + "/";
}

}  // namespace tiltaim
