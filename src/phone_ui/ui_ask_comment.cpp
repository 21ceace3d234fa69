/*
 * Keeps the "AskComment" preference and takes the screen out of the carousel once it is off. Both
 * on_wake and the setter end in withdraw, which acts once. Without a preferences store the
 * question counts as wanted.
 */
#include "phone_ui/ui_ask_comment.h"

#include "core/app_services.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim {

bool UIAskComment::AskComment() const {
  const Preferences* prefs = platform().prefs;
  return !prefs || prefs->get_int(kAskCommentKey, 1) == 1;
}

void UIAskComment::store(bool value) {
  if (Preferences* prefs = platform().prefs) prefs->set_int(kAskCommentKey, value ? 1 : 0);
}

void UIAskComment::AskComment(bool value) {
  store(value);
  if (!value) withdraw();
}

std::string UIAskComment::StorePage() {
  const Preferences* prefs = platform().prefs;
  return prefs ? prefs->get_string(kStorePageKey, kDefaultStorePage) : kDefaultStorePage;
}

void UIAskComment::on_wake() {
  // The property's setter would withdraw the screen a second time below.
  const bool ask = AskComment();
  store(ask);
  if (!ask) withdraw();
}

void UIAskComment::withdraw() {
  if (withdrawn_) return;
  // Set before the carousel is called, because RemoveScreen hides and destroys this very object; a
  // later call then returns at once.
  withdrawn_ = true;
  if (UIGameClientScreen* carousel = UIGameClientScreen::Instance())
    carousel->RemoveScreen(game_object());
}

void UIAskComment::ButtonComment() {
  if (AppServices* app = platform().app) app->open_url(StorePage());
  AskComment(false);
}

}  // namespace tiltaim
