#pragma once
// The page's app services: links open in a new browser tab; the device's name is the browser's
// and its system's ("Chrome on Android"), as a page is told no other; the local network counts
// as reachable, since the page itself came from a desktop on it.

#include "core/app_services.h"

namespace tiltaim {

class WebAppServices final : public AppServices {
 public:
  void open_url(std::string_view url) override;
  std::string device_name() const override;
  bool local_network_reachable() const override { return true; }
};

}  // namespace tiltaim
