#pragma once
// The maker's web-site address, shown on a label and opened in the system's browser. It is a
// setting: the "WebSite" preference (text), read when the label starts, or whatever the scene
// put in `url`. While none is set the label's object hides itself, so no placeholder address
// shows.

#include <string>

#include "core/component.h"

namespace tiltaim {

class WebSiteText : public Component {
  TILTAIM_COMPONENT(WebSiteText)
 public:
  // Preference (text, default unset): the web-site address to show.
  static constexpr const char* kWebSiteKey = "WebSite";

  // Empty until set: by the scene, or at start from "WebSite". Not changed after the start.
  std::string url;

  void ButtonOpenUrl();

 protected:
  void on_start() override;
};

}  // namespace tiltaim
