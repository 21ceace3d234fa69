#pragma once

#include <string>

#include "core/component.h"

namespace tiltaim {

// The maker's web-site address, shown on a label and opened in the system's browser.
inline constexpr const char* kMakerWebSite = "https://www.tiltaim.example/";

class WebSiteText : public Component {
  TILTAIM_COMPONENT(WebSiteText)
 public:
  std::string url = kMakerWebSite;  // not changed at run time

  void ButtonOpenUrl();

 protected:
  void on_start() override;
};

}  // namespace tiltaim
