#include "pc_ui/pc_ui_operations.h"

#include "core/operations.h"
#include "pc_ui/ui_ask_full_screen.h"
#include "pc_ui/ui_pairing_dialog.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim {
namespace {

// An argument-less button handler of component T, registered under its own name.
template <class T>
void add_button(const char* name, void (T::*handler)()) {
  Operations::instance().add<T>(name, [handler](T& c) { (c.*handler)(); });
}

}  // namespace

void register_pc_ui_operations() {
  add_button("ButtonStartCubezap", &UIServerMenu::ButtonStartCubezap);
  add_button("ButtonPlayPro", &UIServerMenu::ButtonPlayPro);
  add_button("ButtonYes", &UIAskFullScreen::ButtonYes);
  add_button("ButtonNo", &UIAskFullScreen::ButtonNo);
  add_button("ButtonPause", &UIShortOptionsServer::ButtonPause);
  add_button("ButtonExit", &UIShortOptionsServer::ButtonExit);
  add_button("ButtonFullScreen", &UIShortOptionsServer::ButtonFullScreen);
  add_button("ButtonAccept", &UIPairingDialog::ButtonAccept);
  add_button("ButtonRefuse", &UIPairingDialog::ButtonRefuse);
}

}  // namespace tiltaim
