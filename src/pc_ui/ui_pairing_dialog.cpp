#include "pc_ui/ui_pairing_dialog.h"

#include "core/game_object.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

void set_text(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get(); t && t->text != text) t->text = text;
}

// "192.168.1.20:40312" without the port.
std::string host_of(const std::string& address) {
  const size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

std::string UIPairingDialog::RequestText(const std::string& name, const std::string& fingerprint,
                                         const std::string& address) {
  return "The phone \"" + name + "\" at " + host_of(address) +
         " asks to become this computer's pointer.\nFingerprint " + short_fingerprint(fingerprint) +
         ". Accept only if the phone shows the same code; otherwise someone else is asking.";
}

std::string UIPairingDialog::CodeText(const std::string& code) {
  // "123 456": two groups of three are easier to compare at a glance.
  return code.size() == 6 ? code.substr(0, 3) + " " + code.substr(3) : code;
}

void UIPairingDialog::on_update() {
  NetworkLayer* network = platform().network;
  const auto request = network ? network->pairing_request() : std::nullopt;
  const ConnectionId now = request ? request->connection : 0;
  if (now == shown_) return;
  shown_ = now;
  if (request) {
    set_text(_textRequest, RequestText(request->name, request->fingerprint, request->address));
    set_text(_textCode, CodeText(request->code));
  }
  if (GameObject* dialog = _dialog.get()) dialog->set_active(request.has_value());
}

void UIPairingDialog::ButtonAccept() {
  if (NetworkLayer* network = platform().network; network && shown_ != 0)
    (void)network->accept_pairing(shown_);
}

void UIPairingDialog::ButtonRefuse() {
  if (NetworkLayer* network = platform().network; network && shown_ != 0)
    (void)network->refuse_pairing(shown_);
}

}  // namespace tiltaim
