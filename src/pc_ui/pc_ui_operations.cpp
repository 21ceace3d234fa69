/*
 * Fills the operations registry with the desktop screens' button handlers, so that a call by name
 * ends in the same method a button press would reach. Most handlers take a component and nothing
 * else; the pairing rows also take a checked row number, and opening pairing is registered on the
 * class itself.
 */
#include "pc_ui/pc_ui_operations.h"

#include <string>
#include <utility>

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
  // The lambda keeps its own copy of the handler, since it runs long after this function has
  // returned.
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
  // The pairing dialog's row buttons take the row, 1 for the top one.
  for (const auto& [name, handler] : {std::pair{"ButtonAccept", &UIPairingDialog::ButtonAccept},
                                      std::pair{"ButtonRefuse", &UIPairingDialog::ButtonRefuse}})
    Operations::instance().add_with_arg<UIPairingDialog>(
        name, [handler = handler](UIPairingDialog& dialog, const OperationArg& arg) -> VoidResult {
          // A call without an argument means the top row.
          const Result<int> row = arg ? arg_int(arg) : Result<int>(1);
          // Scripts count rows from 1 and the handlers from 0: with four rows, 4 becomes index 3,
          // while 0 and 5 give the error.
          if (!row || *row < 1 || *row > UIPairingDialog::kRows)
            return Error{"expects the row, 1 to " + std::to_string(UIPairingDialog::kRows)};
          (dialog.*handler)(*row - 1);
          // Success means only that the row was valid; the dialog may still have ignored the
          // press.
          return {};
        });
  add_button("ButtonClose", &UIPairingDialog::ButtonClose);
  // The handler is static, so it is registered without a component to act on.
  Operations::instance().add_class(UIPairingDialog::kTypeName, "ButtonPairAPhone",
                                   [] { UIPairingDialog::ButtonPairAPhone(); });
}

}  // namespace tiltaim
