#pragma once
// Services of the application and its host system.

#include <string>
#include <string_view>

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
};

}  // namespace tiltaim
