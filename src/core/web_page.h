#pragma once
// What a desktop tells people about its page for phones in a browser: where it is served and
// which certificate the browser will show, so that the person can compare it once.

#include <cstdint>
#include <string>
#include <vector>

namespace tiltaim {

struct WebPage {
  std::uint16_t port = 0;  // TCP, HTTPS and WebSockets
  // The SHA-256 of the page's TLS certificate, 64 hexadecimal digits (shown short).
  std::string certificate_fingerprint;
  // False when the page's files were not found: phones already open in a browser can still
  // connect, a new one would get 404. Said once at start with what to do.
  bool files_found = true;
};

// "https://192.168.1.20:7778/" for one of the desktop's local addresses.
std::string web_page_address(const std::string& ipv4_address, std::uint16_t port);

}  // namespace tiltaim
