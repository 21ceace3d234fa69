#include "pc_ui/ui_pairing_dialog.h"

#include "core/game_object.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/net/same_pairing_request.h"
#include "core/platform.h"
#include "core/runtime.h"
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

double UIPairingDialog::now_s() {
  return game_object().runtime().time().unscaled_time_s;
}

void UIPairingDialog::on_update() {
  NetworkLayer* network = platform().network;
  const auto request = network ? network->pairing_request() : std::nullopt;
  const bool same = request.has_value() == shown_.has_value() &&
                    (!request || same_pairing_request(*request, *shown_));
  if (same) return;
  const bool replaced = request && shown_;
  shown_ = request;
  shown_since_s_ = now_s();
  if (request) {
    set_text(_textTitle, replaced ? kReplacedTitle : kTitle);
    set_text(_textRequest, RequestText(request->name, request->fingerprint, request->address));
    set_text(_textCode, CodeText(request->code));
  }
  if (GameObject* dialog = _dialog.get()) dialog->set_active(request.has_value());
}

void UIPairingDialog::answer(Answer answer) {
  NetworkLayer* network = platform().network;
  if (!network || !shown_) return;
  const char* what = answer == Answer::Accept ? "accept" : "refuse";
  // Read now, not as of the last update: a request may have taken the shown one's place since,
  // and this press was given to the one the person saw.
  const auto waiting = network->pairing_request();
  if (!waiting || !same_pairing_request(*waiting, *shown_)) {
    log_info(std::string("pairing: ") + what +
             " ignored: the request the dialog showed is no longer waiting");
    return;
  }
  if (now_s() - shown_since_s_ < kSettle_s) {
    log_info(std::string("pairing: ") + what +
             " ignored: the dialog had just changed; read it and press again");
    return;
  }
  if (answer == Answer::Accept)
    (void)network->accept_pairing(shown_->connection);
  else
    (void)network->refuse_pairing(shown_->connection);
}

void UIPairingDialog::ButtonAccept() {
  answer(Answer::Accept);
}

void UIPairingDialog::ButtonRefuse() {
  answer(Answer::Refuse);
}

}  // namespace tiltaim
