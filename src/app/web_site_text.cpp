/*
 * Feeds one string, `url`, to both the label and the browser, so the address shown is the address
 * opened.
 */
#include "app/web_site_text.h"

#include "core/app_services.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/ui/text.h"

namespace tiltaim {

void WebSiteText::on_start() {
  if (Text* label = game_object().get_component<Text>()) label->text = url;
}

void WebSiteText::ButtonOpenUrl() {
  if (AppServices* app = platform().app) app->open_url(url);
}

}  // namespace tiltaim
