#include "connection/connection_operations.h"

#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/net/network.h"
#include "core/operations.h"
#include "core/platform.h"

namespace tiltaim {
namespace {

// The desktop user's answer to a pending pairing request, for scripts and tests. With an
// argument (the request's six-digit code, or its phone's fingerprint), only the request that
// has it is answered: a script that learned the code or key from elsewhere (the phone's log,
// --print-fingerprint) so never answers another phone's request that took its place. Without,
// the oldest request waiting is answered, as a script that trusts whoever asks means to.
VoidResult answer_pairing(const OperationArg& arg, bool accept) {
  const std::string operation = std::string("Pairing.") + (accept ? "Accept" : "Refuse");
  NetworkLayer* network = platform().network;
  const std::vector<PairingRequest> requests =
      network ? network->pairing_requests() : std::vector<PairingRequest>();
  if (requests.empty()) return Error{"no pairing request is waiting for an answer"};
  const PairingRequest* chosen = &requests.front();
  if (arg) {
    std::string wanted;
    for (const char c : *arg)
      if (c != ' ') wanted += c;
    chosen = nullptr;
    for (const PairingRequest& request : requests)
      if (wanted == request.code || wanted == request.fingerprint) chosen = &request;
    if (!chosen)
      return Error{operation + " " + *arg + ": none of the " + std::to_string(requests.size()) +
                   " pairing requests waiting has that code or fingerprint; nothing was answered"};
  }
  if (accept)
    network->accept_pairing(chosen->connection);
  else
    network->refuse_pairing(chosen->connection);
  return {};
}

// Opens pairing for SECONDS (without: the desktop's default), as "Pair a phone" does.
VoidResult open_pairing(const OperationArg& arg) {
  NetworkLayer* network = platform().network;
  if (!network || !network->is_server()) return Error{"no server runs, so pairing cannot open"};
  double seconds = 0.0;
  if (arg) {
    const Result<float> given = arg_float(arg);
    if (!given || *given <= 0.0) return Error{"expects a number of seconds above 0"};
    seconds = *given;
  }
  network->open_pairing(seconds);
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
  ops.add_class_with_arg("Pairing", "Open", open_pairing);
  ops.add_class("Pairing", "Close", [] {
    if (NetworkLayer* network = platform().network) network->close_pairing();
  });
}

}  // namespace tiltaim
