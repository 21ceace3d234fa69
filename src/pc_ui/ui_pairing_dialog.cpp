/*
 * Mirrors the networking layer's pairing state into a dialog and sends the person's answers back.
 * Each frame on_update fetches whether pairing is open and which requests wait, and rebuilds the
 * rows when either differs from what is shown. The copy in shown_ and the time in shown_since_s_
 * link the two directions: an answer is checked against what the rows showed, not against what the
 * network lists now. The opening and closing buttons change only the network, and the dialog
 * follows at its next update.
 */
#include "pc_ui/ui_pairing_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/game_object.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/net/phone_label.h"
#include "core/net/same_pairing_request.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

// An equal text is left alone, because the status line comes through here every frame while
// pairing is open.
void set_text(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get(); t && t->text != text) t->text = text;
}

void set_active(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get(); o && o->active_self() != active) o->set_active(active);
}

// "192.168.1.20:40312" without the port.
std::string host_of(const std::string& address) {
  const size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

// Order counts: the same requests in another order are a change, since the rows would show them in
// other places.
bool same_list(const std::vector<PairingRequest>& a, const std::vector<PairingRequest>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_pairing_request(a[i], b[i])) return false;
  return true;
}

}  // namespace

std::string UIPairingDialog::StatusText(double left_s, bool changed, bool any) {
  // Whole seconds, rounded up: "0:01" until it closes.
  const int whole = static_cast<int>(std::clamp(std::ceil(left_s), 0.0, 359999.0));
  // 61.2 s left rounds up to 62 and reads "1:02". The upper limit, 359999 s, reads "5999:59",
  // which fits the buffer, and a negative time reads "0:00".
  char clock[16];
  std::snprintf(clock, sizeof clock, "%d:%02d", whole / 60, whole % 60);
  std::string text = std::string("Pairing closes in ") + clock + ". ";
  if (changed)
    text += "The list just changed: read the codes again before you press.";
  else if (any)
    text += "Pair the phone whose own screen shows the same code; any other is someone else.";
  else
    text += "Phones this computer does not know may ask now.";
  return text;
}

std::string UIPairingDialog::WhereText(const PairingRequest& request) {
  return host_of(request.address) + "  \u00b7  key " + short_fingerprint(request.fingerprint);
}

// A code of any other length is shown as it came.
std::string UIPairingDialog::CodeText(const std::string& code) {
  // "123 456": two groups of three are easier to compare at a glance.
  return code.size() == 6 ? code.substr(0, 3) + " " + code.substr(3) : code;
}

double UIPairingDialog::now_s() {
  // Unscaled time, so the settling period also runs out while the game's clock stands still.
  return game_object().runtime().time().unscaled_time_s;
}

void UIPairingDialog::ButtonPairAPhone() {
  NetworkLayer* network = platform().network;
  if (!network || !network->is_server()) {
    log_warning("pairing: cannot open it while the server does not run");
    return;
  }
  network->open_pairing();
}

void UIPairingDialog::ButtonClose() {
  if (NetworkLayer* network = platform().network) network->close_pairing();
}

void UIPairingDialog::on_update() {
  NetworkLayer* network = platform().network;
  const bool open = network && network->pairing_open();
  std::vector<PairingRequest> requests =
      network ? network->pairing_requests() : std::vector<PairingRequest>();
  // Opening or closing starts afresh: changed_ is cleared, so the status line does not report a
  // changed list, but the time is still taken, so presses right after opening are ignored too.
  if (open != open_) {
    open_ = open;
    set_active(_dialog, open);
    shown_.clear();
    changed_ = false;
    show(requests);
    shown_since_s_ = now_s();
  } else if (!same_list(requests, shown_)) {
    changed_ = true;
    show(requests);
    shown_since_s_ = now_s();
  }
  // From here on pairing is open, which also means that network is not null.
  if (!open_) return;
  // The warning lasts as long as answer() ignores presses: after a change at 10.0 s, until 10.75
  // s.
  const bool settling = changed_ && now_s() - shown_since_s_ < kSettle_s;
  set_text(_textStatus, StatusText(network->pairing_left_s(), settling, !shown_.empty()));
}

void UIPairingDialog::show(const std::vector<PairingRequest>& requests) {
  // shown_ is cut to the rows there are and set first, because the labels, the rows and later
  // answer() all work from it.
  shown_.assign(requests.begin(),
                requests.begin() + std::min<std::ptrdiff_t>(kRows, std::ssize(requests)));
  // Names are told apart among the requests shown and the phones connected.
  std::vector<NamedPhone> in_view;
  for (const PairingRequest& r : shown_) in_view.push_back({r.name, r.fingerprint});
  if (const NetworkLayer* network = platform().network)
    for (const auto& slot : network->connection_slots())
      if (slot) in_view.push_back({slot->name, slot->fingerprint});
  for (int i = 0; i < kRows; ++i) {
    const Row& row = _rows[i];
    const bool filled = i < std::ssize(shown_);
    set_active(row._row, filled);
    // A row without a request is only hidden; its old texts stay until a request fills it again.
    if (!filled) continue;
    const PairingRequest& request = shown_[static_cast<size_t>(i)];
    set_text(row._textName, phone_label({request.name, request.fingerprint}, in_view));
    set_text(row._textWhere, WhereText(request));
    set_text(row._textCode, CodeText(request.code));
  }
  // The text's whole object is switched, not just its component; without a text the reference is
  // empty and nothing happens.
  set_active(Ref<GameObject>(_textEmpty ? &_textEmpty->game_object() : nullptr), shown_.empty());
}

void UIPairingDialog::answer(int row, Answer answer) {
  NetworkLayer* network = platform().network;
  // With two requests shown, only rows 0 and 1 can be answered; a script's call for a hidden row
  // ends here without a log line.
  if (!network || row < 0 || row >= std::ssize(shown_)) return;
  const char* what = answer == Answer::Accept ? "pair" : "refuse";
  const PairingRequest& shown = shown_[static_cast<size_t>(row)];
  // Read now, not as of the last update: a request may have taken the shown one's place since,
  // and this press was given to the one the person saw.
  bool waiting = false;
  for (const PairingRequest& request : network->pairing_requests())
    waiting = waiting || same_pairing_request(request, shown);
  if (!waiting) {
    log_info(std::string("pairing: ") + what +
             " ignored: the request that row showed is no longer waiting");
    return;
  }
  // Checked after the request is known to be waiting still, so the log gives the more telling
  // reason when both apply.
  if (now_s() - shown_since_s_ < kSettle_s) {
    log_info(std::string("pairing: ") + what +
             " ignored: the list had just changed; read it and press again");
    return;
  }
  // The result of the call is dropped. The rows are not touched here either: they change when
  // on_update next finds a different list.
  const ConnectionId connection = shown.connection;
  if (answer == Answer::Accept)
    (void)network->accept_pairing(connection);
  else
    (void)network->refuse_pairing(connection);
}

void UIPairingDialog::ButtonAccept(int row) {
  answer(row, Answer::Accept);
}

void UIPairingDialog::ButtonRefuse(int row) {
  answer(row, Answer::Refuse);
}

}  // namespace tiltaim
