#include "connection/connection_operations.h"

#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/operations.h"

namespace tiltaim {

void register_connection_operations() {
  auto& ops = Operations::instance();
  const auto manager = PersonalNetworkManager::kTypeName;
  ops.add_class_with_arg(manager, "Connect", [](const OperationArg& a) -> VoidResult {
    const Result<std::string> address = arg_text(a);
    if (!address) return address.error();
    PersonalNetworkManager::Connect(*address);
    return {};
  });
  ops.add_class(manager, "ManualDisconnect", [] { PersonalNetworkManager::ManualDisconnect(); });
  ops.add_class(manager, "StopBroadcast", [] { PersonalNetworkManager::StopBroadcast(); });
  ops.add<UINetworkScrollView>("ButtonConnectToSelected",
                               [](UINetworkScrollView& c) { c.ButtonConnectToSelected(); });
  ops.add<UINetworkScrollView>("RefreshNetworkList",
                               [](UINetworkScrollView& c) { c.RefreshNetworkList(); });
  ops.add<UINetworkButton>("ButtonConnect", [](UINetworkButton& c) { c.ButtonConnect(); });
}

}  // namespace tiltaim
