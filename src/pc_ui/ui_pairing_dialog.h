#pragma once
// The desktop window's pairing: "Pair a phone" opens pairing for a while, and the dialog shows
// how long it stays open, the requests of phones the desktop does not trust yet (a few at
// once, each with its name, address, fingerprint and the six-digit code its own screen shows)
// and, per request, Pair and Refuse; "Stop pairing" closes it early. The person pairs the
// request whose code their phone shows. The dialog is up while pairing is open and closes with
// it (its time ran out, a phone was paired, closed here, by a script or the terminal). The
// component sits on an object that stays active, so it can open the dialog, which is hidden
// while pairing is closed.
//
// An answer belongs to the request whose code the person read: Pair and Refuse answer the
// request their row shows (its connection, fingerprint and code), never another that took its
// place, and a press that comes less than kSettle_s of real time after what the list shows
// changed (it opened, a request came or went, rows moved up) is ignored, since it was aimed at
// what was there before; the status line then says that the list changed.

#include <optional>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/handle.h"
#include "core/net/messages.h"
#include "core/net/network_config.h"

namespace tiltaim {

class Text;

class UIPairingDialog : public Component {
  TILTAIM_COMPONENT(UIPairingDialog)
 public:
  // The rows the dialog has, as many as the networking layer lists by default.
  static constexpr int kRows = 4;
  struct Row {
    Ref<GameObject> _row;  // hidden while no request fills it
    Ref<Text> _textName;   // the phone's name (its fingerprint's first digits where names collide)
    Ref<Text> _textWhere;  // its address and short fingerprint
    Ref<Text> _textCode;   // the code, large
  };

  Ref<GameObject> _dialog;  // hidden while pairing is closed
  Ref<Text> _textStatus;    // what to do, and how long pairing stays open
  Ref<Text> _textEmpty;     // shown while no request waits
  Row _rows[kRows];

  // Real seconds after a change of what the dialog shows during which presses are ignored.
  static constexpr double kSettle_s = 0.75;

  // "Pair a phone": opens pairing for the networking layer's default time (again: from now).
  static void ButtonPairAPhone();
  // Answer the request the row shows; a request that ended or was replaced meanwhile, or a
  // press too soon after the dialog changed, is left alone (with one log line).
  void ButtonAccept(int row);
  void ButtonRefuse(int row);
  // "Stop pairing".
  void ButtonClose();

  // The texts (also for tests).
  static std::string StatusText(double left_s, bool changed, bool any);
  static std::string WhereText(const PairingRequest& request);
  static std::string CodeText(const std::string& code);
  static constexpr const char* kTitle = "Pair a phone";
  static constexpr const char* kEmptyText =
      "Waiting for a phone: on the phone, open tiltaim and tap this computer's name.";

 protected:
  void on_update() override;

 private:
  enum class Answer { Accept, Refuse };
  void answer(int row, Answer answer);
  void show(const std::vector<PairingRequest>& requests);
  double now_s();

  bool open_ = false;
  std::vector<PairingRequest> shown_;  // the requests the rows show, in row order
  double shown_since_s_ = 0.0;         // real seconds (runtime) when it began to show them
  bool changed_ = false;               // the list changed while open (not merely opened)
};

}  // namespace tiltaim
