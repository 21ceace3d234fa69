/*
 * Hands the app's requests to the page's JavaScript functions, copying text so it ends in a zero
 * byte and freeing the name returned.
 */
#include "platform/web/web_app_services.h"

#include <cstdlib>
#include <string>

#include "platform/web/web_imports.h"

namespace tiltaim {

void WebAppServices::open_url(std::string_view url) {
  const std::string text(url);
  tiltaim_open_url(text.c_str());
}

std::string WebAppServices::device_name() const {
  char* name = tiltaim_device_name();
  std::string text = name ? name : "Browser";
  std::free(name);
  return text;
}

}  // namespace tiltaim
