#include "connection/connection_operations.h"

#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/net/network.h"
#include "core/operations.h"
#include "core/platform.h"

namespace tiltaim {
namespace {

// The desktop user's answer to the pending pairing request, for scripts and tests. With an
// argument (the request's six-digit code, or its phone's fingerprint), only the request that
// has it is answered: a script that learned the code or key from elsewhere (the phone's log,
// --print-fingerprint) so never answers another phone's request that took its place. Without,
// whichever request waits is answered, as a script that trusts whoever asks means to.
VoidResult answer_pairing(const OperationArg& arg, bool accept) {
  const std::string operation = std::string("Pairing.") + (accept ? "Accept" : "Refuse");
  NetworkLayer* network = platform().network;
  const auto request = network ? network->pairing_request() : std::nullopt;
  if (!request) return Error{"no pairing request is waiting for an answer"};
  if (arg) {
    std::string wanted;
    for (const char c : *arg)
      if (c != ' ') wanted += c;
    if (wanted != request->code && wanted != request->fingerprint)
      return Error{operation + " " + *arg +
                   ": the pairing request waiting has another code and fingerprint (phone \"" +
                   request->name + "\"); nothing was answered"};
  }
  if (accept)
    network->accept_pairing(request->connection);
  else
    network->refuse_pairing(request->connection);
  return {};
}

}  // namespace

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
  ops.add_class_with_arg("Pairing", "Accept",
                         [](const OperationArg& a) { return answer_pairing(a, true); });
  ops.add_class_with_arg("Pairing", "Refuse",
                         [](const OperationArg& a) { return answer_pairing(a, false); });
}

}  // namespace tiltaim
