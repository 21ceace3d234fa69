/*
 * Binds operation names to the connection code, so that it can be driven by text. The three
 * manager operations call static methods and need no instance, so they are added under the
 * manager's type name; the others are handed a component to act on. Only Connect reads its
 * argument, the address; the rest discard theirs.
 */
#include "connection/connection_operations.h"

#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/operations.h"

namespace tiltaim {

void register_connection_operations() {
  auto& ops = Operations::instance();
  const auto manager = PersonalNetworkManager::kTypeName;
  ops.add_class(manager, "Connect",
                [](const OperationArg& a) { PersonalNetworkManager::Connect(arg_text(a)); });
  ops.add_class(manager, "ManualDisconnect",
                [](const OperationArg&) { PersonalNetworkManager::ManualDisconnect(); });
  ops.add_class(manager, "StopBroadcast",
                [](const OperationArg&) { PersonalNetworkManager::StopBroadcast(); });
  ops.add<UINetworkScrollView>(
      "ButtonConnectToSelected",
      [](UINetworkScrollView& c, const OperationArg&) { c.ButtonConnectToSelected(); });
  ops.add<UINetworkScrollView>(
      "RefreshNetworkList",
      [](UINetworkScrollView& c, const OperationArg&) { c.RefreshNetworkList(); });
  ops.add<UINetworkButton>("ButtonConnect",
                           [](UINetworkButton& c, const OperationArg&) { c.ButtonConnect(); });
}

}  // namespace tiltaim
