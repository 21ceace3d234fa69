/*
 * Settles the address once at start, the scene's value before the preference, and uses that same
 * string for the label and the browser.
 */
#include "app/web_site_text.h"

#include "core/app_services.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/ui/text.h"

namespace tiltaim {

void WebSiteText::on_start() {
  if (url.empty())
    if (const Preferences* prefs = platform().prefs) url = prefs->get_string(kWebSiteKey, "");
  if (url.empty()) {
    game_object().set_active(false);
    return;
  }
  // Without a label on this object, ButtonOpenUrl still has its address.
  if (Text* label = game_object().get_component<Text>()) label->text = url;
}

void WebSiteText::ButtonOpenUrl() {
  if (url.empty()) return;
  if (AppServices* app = platform().app) app->open_url(url);
}

}  // namespace tiltaim
