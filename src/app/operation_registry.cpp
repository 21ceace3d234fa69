/*
 * Fills the Operations table by name: the modules' own registration functions run first, then the
 * handlers for the debug buttons, the web link and the confirmation banner. A handler given to add
 * receives its component, while DisplayText looks up the banner itself when called.
 */
#include "app/operation_registry.h"

#include "aim/aim_operations.h"
#include "app/ui_confirmation_display.h"
#include "app/ui_debug.h"
#include "app/web_site_text.h"
#include "connection/connection_operations.h"
#include "core/operations.h"
#include "link/link_operations.h"
#include "minigame/minigame_operations.h"
#include "pc_ui/pc_ui_operations.h"
#include "phone_ui/phone_ui_operations.h"

namespace tiltaim {

void register_all_operations() {
  static bool done = false;
  if (done) return;
  done = true;
  register_aim_operations();
  register_link_operations();
  register_connection_operations();
  register_pc_ui_operations();
  register_phone_ui_operations();
  register_minigame_operations();
  auto& ops = Operations::instance();
  ops.add<UIDebug>("ButtonDebug", [](UIDebug& c) { c.ButtonDebug(); });
  ops.add<UIDebug>("ButtonDebugRAZ", [](UIDebug& c) { c.ButtonDebugRAZ(); });
  ops.add<WebSiteText>("ButtonOpenUrl", [](WebSiteText& c) { c.ButtonOpenUrl(); });
  // The banner that started last, as every leave request uses it.
  ops.add_class_with_arg(
      "UIConfirmationDisplay", "DisplayText", [](const OperationArg& a) -> VoidResult {
        const Result<int> text = arg_int(a);
        // The result is tested before it is read and the range before the cast, so -1 or 3 gives
        // an error.
        if (!text || *text < 0 || *text > 2)
          return Error{"expects 0 (Exit), 1 (Disco) or 2 (Lobby)"};
        // Without a banner a valid number still succeeds, with no effect.
        if (UIConfirmationDisplay* banner = UIConfirmationDisplay::state()._instance.get())
          banner->DisplayText(static_cast<textType>(*text));
        return {};
      });
}

}  // namespace tiltaim
