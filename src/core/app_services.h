#pragma once
// Services of the application and its host system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/web_page.h"

namespace tiltaim {

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Asks the system's browser to open `url`. Failure is logged, never raised.
  virtual void open_url(std::string_view url) = 0;
  // The device's name as users know it (the host name on a desktop).
  virtual std::string device_name() const = 0;
  // Whether the device is on a local-area network (Wi-Fi or wired, not only mobile data).
  virtual bool local_network_reachable() const = 0;
  // The device's IPv4 addresses on local networks ("192.168.1.20"), where a phone on the same
  // network reaches it; empty when it is on none or the backend cannot tell. It may list the
  // interfaces on every call: callers ask at most about once a second.
  virtual std::vector<std::string> local_addresses() const { return {}; }
  // Desktop: its page for phones in a browser, while it serves one.
  virtual std::optional<WebPage> web_page() const { return std::nullopt; }
};

}  // namespace tiltaim
