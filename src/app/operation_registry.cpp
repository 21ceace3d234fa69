#include "app/operation_registry.h"

#include "aim/aim_operations.h"
#include "app/ui_confirmation_display.h"
#include "app/ui_debug.h"
#include "app/web_site_text.h"
#include "connection/connection_operations.h"
#include "core/operations.h"
#include "link/link_operations.h"
#include "pc_ui/pc_ui_operations.h"

#include <stdexcept>

namespace tiltaim {

void register_all_operations() {
  static bool done = false;
  if (done) return;
  done = true;
  register_aim_operations();
  register_link_operations();
  register_connection_operations();
  register_pc_ui_operations();
  auto& ops = Operations::instance();
  ops.add<UIDebug>("ButtonDebug", [](UIDebug& c, const OperationArg&) { c.ButtonDebug(); });
  ops.add<UIDebug>("ButtonDebugRAZ", [](UIDebug& c, const OperationArg&) { c.ButtonDebugRAZ(); });
  ops.add<WebSiteText>("ButtonOpenUrl",
                       [](WebSiteText& c, const OperationArg&) { c.ButtonOpenUrl(); });
  // The banner that started last, as every leave request uses it.
  ops.add_class("UIConfirmationDisplay", "DisplayText", [](const OperationArg& a) {
    const int text = arg_int(a);
    if (text < 0 || text > 2)
      throw std::invalid_argument("expects 0 (Exit), 1 (Disco) or 2 (Lobby)");
    if (UIConfirmationDisplay* banner = UIConfirmationDisplay::_instance.get())
      banner->DisplayText(static_cast<textType>(text));
  });
}

}  // namespace tiltaim
